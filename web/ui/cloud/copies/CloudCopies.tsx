// The cloud copies of the workspace: the space to keep them in (the personal space or an organization),
// the cloud copy's version, saving, opening and downloading it, its history, and automatic sync. What the
// panel shows is the store's copies state; every button calls one of its intents.
import './cloudCopies.css'
import { useEffect, useId } from 'react'
import { t } from '../../../engine/i18n'
import type { TranslationParams } from '../../../engine/i18n'
import type { CopiesLine } from '../../../session/cloudCopies/copiesPanel'
import type { CloudOrganization } from '../../../session/cloudCopies/copiesModel'
import { SharedLimits } from '../../../engine/limits/sharedLimits'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { Table } from '../../kit/Table'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { useProjectFiles } from '../../kit/useProjectFiles'
import { COPIES, copiesFailureMessage, syncStatusLine } from './copiesTexts'
import { Select } from '../../kit/Select'
import { Checkbox } from '../../kit/Checkbox'
import { FieldText } from '../../kit/FieldText'

export interface CloudCopiesProps {
  userId: string
  organizations: readonly CloudOrganization[]
  /** The cloud's GET /config reply, for its workspace size limit. */
  maxWorkspaceBytes?: number
}

function lineOf(line: CopiesLine): { text: string; values?: TranslationParams; tone: 'success' | 'error' } {
  if (line.kind === 'saved') return { text: COPIES.saved, values: { p0: line.version }, tone: 'success' }
  if (line.kind === 'opened') return { text: line.text, tone: 'success' }
  return { text: copiesFailureMessage(line.error), tone: 'error' }
}

export function CloudCopies(props: CloudCopiesProps) {
  const { userId, organizations } = props
  const store = usePlannerStore()
  const panel = store.cloud.copies
  const files = useProjectFiles()
  const syncView = usePlanner((s) => s.cloud.sync)
  const { personal, organization, info, reading, busy, conflict, confirming, history, line: shown } = usePlanner((s) => s.cloud.copies)
  const ids = useId()
  const maxBytes = Math.min(props.maxWorkspaceBytes ?? SharedLimits.cloudCopyBytes, SharedLimits.cloudCopyBytes)

  useEffect(() => panel.show(userId, organizations), [panel, userId, organizations])
  useEffect(() => () => panel.hide(), [panel])

  const role = panel.role()
  const canWrite = role === 'owner' || role === 'editor'
  const blocked = conflict || syncView.status === 'conflict'
  const line = shown ? lineOf(shown) : null
  const confirmLoad = confirming?.kind === 'load'
  const confirmVersion = confirming?.kind === 'version' ? confirming.version : null
  const exportFile = files.exportFile
  const connectPersonal = panel.connect_personal
  const save = () => panel.save(maxBytes)
  const load = panel.load
  const exportCloud = () => panel.export_cloud(exportFile)
  const showHistory = panel.show_history
  const downloadVersion = (version: number) => panel.download_version(version, exportFile)
  const openVersion = panel.open_version

  const choices = [...(personal.organization ? [{ id: personal.organization, name: t(COPIES.personalSpace) }] : []), ...organizations.filter((o) => o.id !== personal.organization)]
  const disabled = busy !== null
  const offerPersonal = personal.status !== 'loading' && personal.organization === null
  return (
    <section className="cloud-copies" aria-label={t(COPIES.history)} data-testid="cloud-copies">
      {choices.length > 0 || offerPersonal ? (
        <div className="cloud-copies__space">
          {choices.length > 0 ? (
            <Field label={t(COPIES.organization)} htmlFor={`${ids}-space`}>
              <Select id={`${ids}-space`} className="cloud-copies__select" value={organization ?? ''} disabled={disabled} onChange={(event) => panel.choose_organization(event.target.value)}>
                {choices.map((choice) => (
                  <option key={choice.id} value={choice.id}>
                    {choice.name}
                  </option>
                ))}
              </Select>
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
            <Button disabled={disabled || !info} onClick={() => panel.ask({ kind: 'load' })}>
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
            <Button size="sm" variant="ghost" onClick={() => panel.ask(null)}>
              {t(COPIES.cancel)}
            </Button>
          </div>
        </Notice>
      ) : null}
      <div className="cloud-copies__sync">
        <Checkbox
          label={
            <FieldText kind="label" as="span">
              {t(COPIES.syncSwitch)}
            </FieldText>
          }
          aria-describedby={`${ids}-sync`}
          checked={syncView.enabled}
          disabled={disabled || syncView.binding === null}
          onChange={(event) => panel.set_sync(event.target.checked)}
        />
        <FieldText id={`${ids}-sync`} kind="hint" className="cloud-copies__sync-status" data-testid="cloud-sync-status" data-status={syncView.status}>
          {t(syncStatusLine(syncView.status))}
        </FieldText>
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
                        <Button size="sm" disabled={disabled} onClick={() => panel.ask({ kind: 'version', version: entry.version })}>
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
                <Button size="sm" variant="ghost" onClick={() => panel.ask(null)}>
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
