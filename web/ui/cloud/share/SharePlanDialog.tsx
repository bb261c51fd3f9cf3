// The plan links dialog: publish the current plan of a project (the open one, or one read from a file on
// this device) as a view link (optionally protected by a password that never leaves this page), and list,
// extend and revoke the links already made.
import './sharePlan.css'
import { useEffect, useState } from 'react'
import { t, type TranslationParams } from '../../../engine/i18n'
import type { Plan, Project } from '../../../engine/core'
import type { CompanyProfile } from '../../../engine/workspace'
import { pageWorkspaceCodec, type WorkspaceCodec } from '../../../engine/workspace/codec'
import { base64url } from '../../../engine/workspace/base64'
import { PRODUCT_WEB_ORIGIN } from '../../../generated/identity'
import type { PlanLinksLine } from '../../../session/cloudShare/planLinksDialog'
import { shareFailureMessage } from '../../../session/cloudShare/shareTexts'
import { Button } from '../../kit/Button'
import { Dialog } from '../../kit/Dialog'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { SHARE } from './shareDialogTexts'
import { ShareLinkList } from './ShareLinkList'
import { ShareSource, type ShareSourceKind } from './ShareSource'
import { Checkbox } from '../../kit/Checkbox'
import { FieldText } from '../../kit/FieldText'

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
  const dialog = usePlannerStore().cloud.links
  const { links, nextBefore, loaded, busy, line, created, pending, fromFile } = usePlanner((s) => s.cloud.links)
  const [includeNotes, setIncludeNotes] = useState(false)
  const [includeBranding, setIncludeBranding] = useState(false)
  const [protect, setProtect] = useState(false)
  const [password, setPassword] = useState('')
  const [days, setDays] = useState('30')
  const [closing, setClosing] = useState(false)
  const [source, setSource] = useState<ShareSourceKind>('current')

  // The dialog's links and prepared request live while it is open, for the organization it is open for.
  useEffect(() => {
    void dialog.open(organization, origin)
    return () => dialog.close()
  }, [dialog, organization, origin])

  const expiry = Number(days)
  const expiryValid = /^\d+$/.test(days) && expiry >= 1 && expiry <= 365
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

  const shown = line ? lineOf(line) : null
  const close = () => (pending && !closing ? setClosing(true) : props.onClose())
  return (
    <Dialog title={t(SHARE.title)} wide busy={busy} onClose={close} className="share-plan">
      <div className="share-plan__options">
        <ShareSource source={source} onSource={setSource} codec={props.codec ?? pageWorkspaceCodec} />
        <Checkbox label={t(SHARE.includeNotes)} checked={includeNotes} onChange={(e) => setIncludeNotes(e.target.checked)} />
        <Checkbox label={t(SHARE.includeBranding)} checked={includeBranding} onChange={(e) => setIncludeBranding(e.target.checked)} />
        <Checkbox label={t(SHARE.protect)} checked={protect} onChange={(e) => setProtect(e.target.checked)} />
        {protect ? (
          <div className="share-plan__row">
            <input className="input" type="text" autoComplete="off" aria-label={t(SHARE.password)} value={password} onChange={(e) => setPassword(e.target.value)} />
            <Button size="sm" onClick={() => setPassword(base64url(globalThis.crypto.getRandomValues(new Uint8Array(12))))}>
              {t(SHARE.generate)}
            </Button>
          </div>
        ) : null}
        <Field label={t(SHARE.validity)} className="share-plan__row">
          <input className="input share-plan__days" inputMode="numeric" aria-invalid={!expiryValid} value={days} onChange={(e) => setDays(e.target.value)} />
        </Field>
        <FieldText kind="hint" className="share-plan__note">
          {t(SHARE.alwaysIncluded)}
        </FieldText>
        <Button variant="primary" disabled={busy || !canCreate || !chosen || !loaded || !expiryValid} onClick={() => void create()} data-testid="share-create">
          {t(SHARE.create)}
        </Button>
      </div>
      {shown ? (
        <Notice tone={shown.tone} data-testid="share-message">
          {t(shown.text, shown.values)}
        </Notice>
      ) : null}
      {created?.url ? <CreatedLink url={created.url} password={created.password} /> : null}
      {closing ? (
        <Notice tone="warning" className="share-plan__confirm">
          <p>{t(SHARE.closePending)}</p>
          <Button size="sm" variant="danger" onClick={props.onClose}>
            {t(SHARE.close)}
          </Button>
        </Notice>
      ) : null}
      <ShareLinkList
        links={links}
        busy={busy}
        canExtend={canCreate}
        expiryValid={expiryValid}
        language={props.language}
        onExtend={(id) => void dialog.extend(id, actorId, expiry)}
        onRevoke={(id) => void dialog.revoke(id, actorId)}
      />
      {nextBefore ? (
        <Button disabled={busy} onClick={() => void dialog.showEarlier()}>
          {t(SHARE.earlier)}
        </Button>
      ) : null}
    </Dialog>
  )
}

/** The link just made and its password, shown once to be copied. */
function CreatedLink({ url, password }: { url: string; password: string | null }) {
  return (
    <div className="share-plan__created">
      <Field label={t(SHARE.link)} className="share-plan__row">
        <input className="input" readOnly value={url} data-testid="share-url" onFocus={(e) => e.target.select()} />
      </Field>
      {password ? (
        <Field label={t(SHARE.password)} className="share-plan__row">
          <input className="input" readOnly value={password} onFocus={(e) => e.target.select()} />
        </Field>
      ) : null}
    </div>
  )
}
