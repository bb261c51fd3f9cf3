// The plan links dialog: publish the current plan of a project (the open one, or one read from a file on
// this device) as a view link (optionally protected by a password that never leaves this page), and list,
// extend and revoke the links already made.
import './sharePlan.css'
import { useEffect, useRef, useState } from 'react'
import { t, type TranslationParams } from '../../../engine/i18n'
import type { Plan, Project } from '../../../engine/core'
import type { CompanyProfile } from '../../../engine/workspace'
import { pageWorkspaceCodec, type WorkspaceCodec } from '../../../engine/workspace/codec'
import { base64url } from '../../../engine/workspace/base64'
import { PRODUCT_WEB_ORIGIN } from '../../../generated/identity'
import type { PlanLinksLine } from '../../../session/cloudShare/planLinksDialog'
import { linkState } from '../../../session/cloudShare/shareLinks'
import { shareFailureMessage } from '../../../session/cloudShare/shareTexts'
import { Button } from '../../kit/Button'
import { Dialog } from '../../kit/Dialog'
import { Notice } from '../../kit/Notice'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { SHARE } from './shareDialogTexts'

export interface SharePlanDialogProps {
  project: Project
  plan: Plan | undefined
  branding: CompanyProfile | undefined
  organization: string
  actorId: string
  /** The role may create and extend links (owner or editor). */
  canCreate: boolean
  language: string
  /** The origin view links must carry. */
  origin?: string
  /** Opens workspace files chosen to publish from; the page's own codec by default. */
  codec?: Pick<WorkspaceCodec, 'decode' | 'probe'>
  onClose(): void
}

type Line = { text: string; values?: TranslationParams; tone: 'success' | 'error' }

const SAID: Record<Exclude<PlanLinksLine['kind'], 'failed'>, Line> = {
  created: { text: SHARE.created, tone: 'success' },
  noAddress: { text: SHARE.noAddress, tone: 'error' },
  extended: { text: SHARE.extended, tone: 'success' },
  revoked: { text: SHARE.revoked, tone: 'success' },
}

function lineOf(line: PlanLinksLine): Line {
  if (line.kind !== 'failed') return SAID[line.kind]
  const message = shareFailureMessage(line.error)
  return { text: message.text, ...(message.values ? { values: message.values } : {}), tone: 'error' }
}

export function SharePlanDialog(props: SharePlanDialogProps) {
  const { project, plan, organization, actorId, canCreate } = props
  const origin = props.origin ?? PRODUCT_WEB_ORIGIN
  const store = usePlannerStore()
  const dialog = store.cloud.links
  const { links, nextBefore, loaded, busy, line, created, pending, fromFile, locked } = usePlanner((s) => s.cloud.links)
  const [includeNotes, setIncludeNotes] = useState(false)
  const [includeBranding, setIncludeBranding] = useState(false)
  const [protect, setProtect] = useState(false)
  const [password, setPassword] = useState('')
  const [days, setDays] = useState('30')
  const [revoking, setRevoking] = useState<string | null>(null)
  const [closing, setClosing] = useState(false)
  const [source, setSource] = useState<'current' | 'file'>('current')
  const [filePassword, setFilePassword] = useState('')
  const fileInput = useRef<HTMLInputElement>(null)

  // The dialog's links and prepared request live while it is open, for the organization it is open for.
  useEffect(() => {
    void dialog.open(organization, origin)
    return () => dialog.close()
  }, [dialog, organization, origin])

  const expiry = Number(days)
  const expiryValid = /^\d+$/.test(days) && expiry >= 1 && expiry <= 365
  const codec = props.codec ?? pageWorkspaceCodec

  const readFile = async (file: Parameters<typeof dialog.readFile>[0], given: string | undefined) => {
    await dialog.readFile(file, given, codec)
    // The file's password is dropped once it opened the file; a wrong one stays to be corrected.
    if (store.getState().cloud.links.fromFile) setFilePassword('')
  }

  const chosen = source === 'file' ? fromFile : plan ? { project, plan } : null

  const create = () => {
    if (!chosen) return Promise.resolve()
    return dialog.create({
      actorId,
      project: chosen.project,
      plan: chosen.plan,
      branding: includeBranding ? props.branding : undefined,
      includeNotes,
      language: props.language,
      password: protect ? password : null,
      expiryDays: expiry,
    })
  }

  const revoke = (id: string) => {
    setRevoking(null)
    return dialog.revoke(id, actorId)
  }
  const shown = line ? lineOf(line) : null

  const close = () => (pending && !closing ? setClosing(true) : props.onClose())
  const now = Date.now()
  return (
    <Dialog title={t(SHARE.title)} wide busy={busy} onClose={close} className="share-plan">
      <div className="share-plan__options">
        <fieldset className="share-plan__source">
          <label className="checkbox">
            <input type="radio" name="share-source" checked={source === 'current'} onChange={() => setSource('current')} />
            <span>{t(SHARE.currentProject)}</span>
          </label>
          <label className="checkbox">
            <input type="radio" name="share-source" checked={source === 'file'} onChange={() => setSource('file')} />
            <span>{t(SHARE.fromFile)}</span>
          </label>
        </fieldset>
        {source === 'file' ? (
          <div className="share-plan__row">
            <Button size="sm" disabled={busy} onClick={() => fileInput.current?.click()}>
              {t(SHARE.chooseFile)}
            </Button>
            <input
              ref={fileInput}
              type="file"
              accept=".json"
              hidden
              data-testid="share-file"
              onChange={(e) => {
                const file = e.currentTarget.files?.[0]
                e.currentTarget.value = ''
                if (file) void readFile(file, undefined)
              }}
            />
            {fromFile ? <strong data-testid="share-file-project">{fromFile.project.name}</strong> : null}
          </div>
        ) : null}
        {source === 'file' && locked ? (
          <div className="share-plan__row">
            <input className="input" type="password" autoComplete="off" aria-label={t(SHARE.filePassword)} value={filePassword} onChange={(e) => setFilePassword(e.target.value)} />
            <Button size="sm" disabled={busy || filePassword === ''} onClick={() => void readFile(locked, filePassword)}>
              {t(SHARE.open)}
            </Button>
          </div>
        ) : null}
        <label className="checkbox">
          <input type="checkbox" checked={includeNotes} onChange={(e) => setIncludeNotes(e.target.checked)} />
          <span>{t(SHARE.includeNotes)}</span>
        </label>
        <label className="checkbox">
          <input type="checkbox" checked={includeBranding} onChange={(e) => setIncludeBranding(e.target.checked)} />
          <span>{t(SHARE.includeBranding)}</span>
        </label>
        <label className="checkbox">
          <input type="checkbox" checked={protect} onChange={(e) => setProtect(e.target.checked)} />
          <span>{t(SHARE.protect)}</span>
        </label>
        {protect ? (
          <div className="share-plan__row">
            <input className="input" type="text" autoComplete="off" aria-label={t(SHARE.password)} value={password} onChange={(e) => setPassword(e.target.value)} />
            <Button size="sm" onClick={() => setPassword(base64url(globalThis.crypto.getRandomValues(new Uint8Array(12))))}>
              {t(SHARE.generate)}
            </Button>
          </div>
        ) : null}
        <label className="share-plan__row">
          <span className="field__label">{t(SHARE.validity)}</span>
          <input className="input share-plan__days" inputMode="numeric" aria-invalid={!expiryValid} value={days} onChange={(e) => setDays(e.target.value)} />
        </label>
        <p className="field__hint share-plan__note">{t(SHARE.alwaysIncluded)}</p>
        <Button variant="primary" disabled={busy || !canCreate || !chosen || !loaded || !expiryValid} onClick={() => void create()} data-testid="share-create">
          {t(SHARE.create)}
        </Button>
      </div>
      {shown ? (
        <Notice tone={shown.tone} data-testid="share-message">
          {t(shown.text, shown.values)}
        </Notice>
      ) : null}
      {created?.url ? (
        <div className="share-plan__created">
          <label className="share-plan__row">
            <span className="field__label">{t(SHARE.link)}</span>
            <input className="input" readOnly value={created.url} data-testid="share-url" onFocus={(e) => e.target.select()} />
          </label>
          {created.password ? (
            <label className="share-plan__row">
              <span className="field__label">{t(SHARE.password)}</span>
              <input className="input" readOnly value={created.password} onFocus={(e) => e.target.select()} />
            </label>
          ) : null}
        </div>
      ) : null}
      {closing ? (
        <Notice tone="warning" className="share-plan__confirm">
          <p>{t(SHARE.closePending)}</p>
          <Button size="sm" variant="danger" onClick={props.onClose}>
            {t(SHARE.close)}
          </Button>
        </Notice>
      ) : null}
      <ul className="share-plan__links" data-testid="share-links">
        {links.map((link) => {
          const state = linkState(link, now)
          return (
            <li key={link.id} data-state={state}>
              <strong className="share-plan__title">{link.title}</strong>
              <span className={state === 'active' ? 'pill pill--ready' : 'pill'}>{t(state === 'revoked' ? SHARE.stateRevoked : state === 'active' ? SHARE.stateActive : SHARE.stateExpired)}</span>
              <span className="muted">{t(SHARE.validUntil, { p0: new Date(link.expiresAt).toLocaleString(props.language) })}</span>
              <span className="muted">{t(SHARE.views, { p0: link.viewCount })}</span>
              {link.passwordProtected ? <span className="muted">{t(SHARE.protected)}</span> : null}
              <span className="share-plan__link-actions">
                {state !== 'revoked' && canCreate ? (
                  <Button size="sm" disabled={busy || !expiryValid} onClick={() => void dialog.extend(link.id, actorId, expiry)}>
                    {t(SHARE.extend)}
                  </Button>
                ) : null}
                {state !== 'revoked' ? (
                  <Button size="sm" variant="danger" disabled={busy} onClick={() => setRevoking(link.id)}>
                    {t(SHARE.revoke)}
                  </Button>
                ) : null}
              </span>
              {revoking === link.id ? (
                <Notice tone="warning" className="share-plan__confirm">
                  <p>{t(SHARE.revokeConfirm)}</p>
                  <Button size="sm" variant="danger" disabled={busy} onClick={() => void revoke(link.id)} data-testid="share-revoke-confirm">
                    {t(SHARE.revoke)}
                  </Button>
                </Notice>
              ) : null}
            </li>
          )
        })}
      </ul>
      {nextBefore ? (
        <Button disabled={busy} onClick={() => void dialog.showEarlier()}>
          {t(SHARE.earlier)}
        </Button>
      ) : null}
    </Dialog>
  )
}
