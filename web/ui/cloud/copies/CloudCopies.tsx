// The cloud copies of the workspace: the space to keep them in (the personal space or an organization),
// the cloud copy's version, saving, opening and downloading it, its history, and automatic sync. Every
// failure leaves the local workspace as it was; a reply is applied only in the context it was asked in.
import './cloudCopies.css'
import { useCallback, useEffect, useId, useRef, useState } from 'react'
import { t } from '../../../engine/i18n'
import type { TranslationParams } from '../../../engine/i18n'
import { CloudError, SessionSupersededError } from '../../../session/cloud/cloudErrors'
import type { CloudSyncService } from '../../../session/cloudSync/cloudSyncService'
import { SharedLimits } from '../../../engine/limits/sharedLimits'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { Table } from '../../kit/Table'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { useWorkspaceFileActions } from '../../files/WorkspaceFiles'
import { COPIES, copiesFailureMessage, syncStatusLine } from './copiesTexts'
import { chooseOrganization, jsonFile, type CloudOrganization } from '../../../session/cloudCopies/copiesModel'

export interface CloudCopiesProps {
  userId: string
  organizations: readonly CloudOrganization[]
  sync: CloudSyncService
  /** The cloud's GET /config reply, for its workspace size limit. */
  maxWorkspaceBytes?: number
  /** A 401 outside sign-in: the session is gone. */
  onSignedOut(): void
}

type Operation = 'organization' | 'save' | 'load' | 'export' | null
type Line = { text: string; values?: TranslationParams; tone: 'info' | 'success' | 'error' } | null
interface CopyInfo {
  version: number
}

export function CloudCopies(props: CloudCopiesProps) {
  const { userId, organizations, sync, onSignedOut } = props
  const store = usePlannerStore()
  const copies = store.cloud.copies
  const files = useWorkspaceFileActions()
  const syncView = usePlanner((s) => s.cloud.sync)
  const [personal, setPersonal] = useState<{ status: 'loading' | 'ready' | 'error'; organization: string | null }>({ status: 'loading', organization: null })
  const [organization, setOrganization] = useState<string | null>(null)
  const [info, setInfo] = useState<CopyInfo | null>(null)
  const [reading, setReading] = useState(false)
  const [busy, setBusy] = useState<Operation>(null)
  const [conflict, setConflict] = useState(false)
  const [confirmLoad, setConfirmLoad] = useState(false)
  const [confirmVersion, setConfirmVersion] = useState<number | null>(null)
  const [history, setHistory] = useState<{ version: number; createdAt: string }[] | null>(null)
  const [line, setLine] = useState<Line>(null)
  const operation = useRef(0)
  const ids = useId()
  const maxBytes = Math.min(props.maxWorkspaceBytes ?? SharedLimits.cloudCopyBytes, SharedLimits.cloudCopyBytes)

  const role = organization === personal.organization ? 'owner' : organizations.find((o) => o.id === organization)?.role
  const canWrite = role === 'owner' || role === 'editor'
  const blocked = conflict || syncView.status === 'conflict'

  useEffect(() => {
    let live = true
    // A sign-in just accepted may overtake the first read: that read is asked again, once.
    const read = () => copies.personalSpace().catch((error: unknown) => (error instanceof SessionSupersededError ? copies.personalSpace() : Promise.reject(error)))
    read()
      .then((organization) => live && setPersonal({ status: 'ready', organization }))
      .catch((error: unknown) => {
        if (!live) return
        setPersonal({ status: 'error', organization: null })
        setLine({ text: copiesFailureMessage(error instanceof CloudError ? new CloudError(error.status, 'personal_space_unavailable') : error), tone: 'error' })
      })
    return () => {
      live = false
    }
  }, [userId, copies])

  useEffect(() => {
    if (personal.status === 'loading') return
    setOrganization(chooseOrganization({ chosenBefore: store.cloud.chosenOrganization(), personal: personal.organization, organizations, binding: sync.view().binding }))
  }, [personal, organizations, sync, store])

  // A new context: what the panel showed belongs to the old one.
  useEffect(() => {
    operation.current += 1
    setInfo(null)
    setHistory(null)
    setConflict(false)
    if (organization === null) return
    setLine(null)
    store.cloud.chooseOrganization(organization)
    sync.setContext({ userId, organization })
    if (role === 'loader') return
    const started = operation.current
    setReading(true)
    copies
      .version(organization)
      .then((version) => started === operation.current && setInfo({ version }))
      .catch((error: unknown) => started === operation.current && setLine({ text: copiesFailureMessage(error), tone: 'error' }))
      .finally(() => started === operation.current && setReading(false))
  }, [organization, userId, role, sync, copies, store])

  const run = useCallback(
    async (kind: Exclude<Operation, null>, body: (inContext: () => boolean) => Promise<void>) => {
      const started = ++operation.current
      const at = organization
      const inContext = () => started === operation.current && at === organization
      setBusy(kind)
      setLine(null)
      try {
        await body(inContext)
      } catch (error) {
        if (!inContext()) return
        if (error instanceof CloudError && error.status === 409 && error.code === 'conflict') setConflict(true)
        if (error instanceof CloudError && error.status === 401) onSignedOut()
        setLine({ text: copiesFailureMessage(error), tone: 'error' })
      } finally {
        if (started === operation.current) setBusy(null)
      }
    },
    [organization, onSignedOut],
  )

  const connectPersonal = () =>
    run('organization', async () => {
      const space = await copies.connectPersonal(userId)
      setPersonal({ status: 'ready', organization: space })
      setOrganization(space)
    })

  const save = () =>
    run('save', async (inContext) => {
      if (!info || organization === null) return
      const version = await copies.save(organization, info.version, maxBytes, inContext)
      if (version === null || !inContext()) return
      setInfo({ version })
      setLine({ text: COPIES.saved, values: { p0: version }, tone: 'success' })
    })

  const load = () =>
    run('load', async (inContext) => {
      setConfirmLoad(false)
      if (organization === null) return
      // "Replace local workspace" was the question: the panel's notice already tells what is replaced.
      const opened = await copies.open(organization, null, inContext)
      if (!opened) return
      // Opening a copy by hand does not switch sync on: say so when it is off. The planner closes its
      // dialogs when a workspace is opened, so the notice says it below the planner too.
      const said = store.getState().cloud.sync.enabled ? COPIES.opened : COPIES.openedSyncOff
      store.notify(said)
      if (!inContext()) return
      if (opened.version !== null) setInfo({ version: opened.version })
      setConflict(false)
      setLine({ text: said, tone: 'success' })
    })

  const exportCloud = () =>
    run('export', async () => {
      if (organization === null) return
      await files.exportFile(jsonFile('Stowra-cloud-export.json', await copies.exportCloud(organization)))
    })

  const showHistory = () =>
    run('load', async (inContext) => {
      if (organization === null) return
      const list = await copies.history(organization)
      if (inContext()) setHistory(list)
    })

  const downloadVersion = (version: number) =>
    run('export', async () => {
      if (organization === null) return
      await files.exportFile(jsonFile(`Stowra-cloud-v${version}.json`, await copies.versionDocument(organization, version)))
    })

  const openVersion = (version: number) =>
    run('load', async (inContext) => {
      setConfirmVersion(null)
      if (organization === null) return
      const opened = await copies.open(organization, version, inContext)
      if (!opened) return
      store.notify(COPIES.openedSyncOff)
      if (!inContext()) return
      setConflict(false)
      setLine({ text: COPIES.openedSyncOff, tone: 'success' })
    })

  const choices = [...(personal.organization ? [{ id: personal.organization, name: t(COPIES.personalSpace) }] : []), ...organizations.filter((o) => o.id !== personal.organization)]
  const disabled = busy !== null
  const offerPersonal = personal.status !== 'loading' && personal.organization === null
  return (
    <section className="cloud-copies" aria-label={t(COPIES.history)} data-testid="cloud-copies">
      {choices.length > 0 || offerPersonal ? (
        <div className="cloud-copies__space">
          {choices.length > 0 ? (
            <Field label={t(COPIES.organization)} htmlFor={`${ids}-space`}>
              <select id={`${ids}-space`} className="select cloud-copies__select" value={organization ?? ''} disabled={disabled} onChange={(event) => setOrganization(event.target.value)}>
                {choices.map((choice) => (
                  <option key={choice.id} value={choice.id}>
                    {choice.name}
                  </option>
                ))}
              </select>
            </Field>
          ) : null}
          {offerPersonal ? (
            <Button disabled={disabled} onClick={() => void connectPersonal()}>
              {t(COPIES.connectPersonal)}
            </Button>
          ) : null}
        </div>
      ) : null}
      {/* Until a space is connected or chosen there is no cloud copy to speak of: the panel offers the connection. */}
      {organization !== null ? (
        <>
          <p className="cloud-copies__version" data-testid="cloud-version">
            {reading ? t(COPIES.reading) : info ? t(COPIES.cloudVersion, { p0: info.version }) : t(COPIES.unavailable)}
          </p>
          <div className="cloud-copies__actions">
            <Button variant="primary" disabled={disabled || !canWrite || !info || blocked} onClick={() => void save()}>
              {t(COPIES.save)}
            </Button>
            <Button disabled={disabled || !info} onClick={() => setConfirmLoad(true)}>
              {t(COPIES.load)}
            </Button>
            <Button disabled={disabled || organization === null} onClick={() => void exportCloud()}>
              {t(COPIES.exportJson)}
            </Button>
            <Button disabled={disabled || organization === null} onClick={() => void showHistory()}>
              {t(COPIES.history)}
            </Button>
          </div>
        </>
      ) : null}
      {confirmLoad ? (
        <Notice tone="warning" className="cloud-copies__confirm">
          <p>{t(COPIES.loadNotice)}</p>
          <div className="cloud-copies__confirm-actions">
            <Button variant="danger" size="sm" disabled={disabled} onClick={() => void load()}>
              {t(COPIES.replace)}
            </Button>
            <Button size="sm" variant="ghost" onClick={() => setConfirmLoad(false)}>
              {t(COPIES.cancel)}
            </Button>
          </div>
        </Notice>
      ) : null}
      <div className="cloud-copies__sync">
        <label className="checkbox">
          <input
            type="checkbox"
            aria-describedby={`${ids}-sync`}
            checked={syncView.enabled}
            disabled={disabled || syncView.binding === null}
            onChange={(event) => (event.target.checked ? sync.enable() : sync.disable())}
          />
          <span className="field__label">{t(COPIES.syncSwitch)}</span>
        </label>
        <p id={`${ids}-sync`} className="field__hint cloud-copies__sync-status" data-testid="cloud-sync-status" data-status={syncView.status}>
          {t(syncStatusLine(syncView.status))}
        </p>
      </div>
      {syncView.enabled && syncView.preferenceError ? <Notice tone="warning">{t(COPIES.syncSessionOnly)}</Notice> : null}
      {line ? (
        <Notice tone={line.tone} data-testid="cloud-copies-message">
          {t(line.text, line.values)}
        </Notice>
      ) : null}
      {history !== null ? (
        <div className="cloud-copies__history">
          <h3 className="cloud-copies__heading">{t(COPIES.history)}</h3>
          {history.length === 0 ? <p className="muted">{t(COPIES.noVersions)}</p> : null}
          {history.length > 0 ? (
            <Table className="cloud-copies__versions">
              <tbody>
                {history.map((entry) => (
                  <tr key={entry.version}>
                    <th scope="row">{t(COPIES.version, { p0: entry.version })}</th>
                    <td className="muted">{new Date(entry.createdAt).toLocaleString(store.getState().preferences.language)}</td>
                    <td>
                      <div className="cloud-copies__row-actions">
                        <Button size="sm" disabled={disabled} onClick={() => void downloadVersion(entry.version)}>
                          {t(COPIES.downloadJson)}
                        </Button>
                        <Button size="sm" disabled={disabled} onClick={() => setConfirmVersion(entry.version)}>
                          {t(COPIES.openLocally)}
                        </Button>
                      </div>
                    </td>
                  </tr>
                ))}
              </tbody>
            </Table>
          ) : null}
          {confirmVersion !== null ? (
            <Notice tone="warning" className="cloud-copies__confirm">
              <p>{t(COPIES.openConfirm)}</p>
              <div className="cloud-copies__confirm-actions">
                <Button variant="danger" size="sm" disabled={disabled} onClick={() => void openVersion(confirmVersion)}>
                  {t(COPIES.openVersion, { p0: confirmVersion })}
                </Button>
                <Button size="sm" variant="ghost" onClick={() => setConfirmVersion(null)}>
                  {t(COPIES.cancel)}
                </Button>
              </div>
            </Notice>
          ) : null}
        </div>
      ) : null}
    </section>
  )
}
