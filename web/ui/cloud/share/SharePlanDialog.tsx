// The plan links dialog: publish the current plan of a project (the open one, or one read from a file on
// this device) as a view link (optionally protected by a password that never leaves this page), and list,
// extend and revoke the links already made.
import './sharePlan.css'
import { Copy } from 'lucide-react'
import { useEffect, useId, useRef, useState } from 'react'
import { t, type TranslationParams } from '../../../engine/i18n'
import type { Plan, Project } from '../../../engine/core'
import type { CompanyProfile } from '../../../engine/workspace'
import { pageWorkspaceCodec, type WorkspaceCodec } from '../../../engine/workspace/codec'
import { base64url } from '../../../engine/workspace/base64'
import { PRODUCT_WEB_ORIGIN } from '../../../generated/identity'
import type { PlanLinksLine } from '../../../session/cloudShare/planLinksDialog'
import { shareFailureMessage } from '../../../session/cloudShare/shareTexts'
import { Button } from '../../kit/Button'
import { copyText } from '../../kit/clipboard'
import { Dialog } from '../../kit/Dialog'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { create_block, expiry_days, EXPIRY_DAYS } from './shareDialogModel'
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

// "Link created" is the caption of the link it made, shown with it, not a line of its own.
const SAID: Record<Exclude<PlanLinksLine['kind'], 'failed' | 'created'>, Line> = {
  noAddress: { text: SHARE.noAddress, tone: 'error' },
  extended: { text: SHARE.extended, tone: 'success' },
  revoked: { text: SHARE.revoked, tone: 'success' },
}

function lineOf(line: PlanLinksLine): Line | null {
  if (line.kind === 'created') return null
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
  const validityId = useId()
  const createNote = useId()

  // The dialog's links and prepared request live while it is open, for the organization it is open for.
  useEffect(() => {
    void dialog.open(organization, origin)
    return () => dialog.close()
  }, [dialog, organization, origin])

  const expiry = expiry_days(days)
  const expiryValid = expiry !== null
  const chosen = source === 'file' ? fromFile : plan ? { project, plan } : null
  const createOff = create_block({ busy, loaded, canCreate, source, chosen: chosen !== null, expiryValid })

  // Every option set anew makes the message of the last operation stale; the link made stays to be copied.
  const option =
    <T,>(set: (value: T) => void) =>
    (value: T) => {
      dialog.dismiss_line()
      set(value)
    }

  const create = () => {
    if (!chosen || expiry === null) return Promise.resolve()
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
        <ShareSource source={source} onSource={option(setSource)} codec={props.codec ?? pageWorkspaceCodec} />
        <Checkbox label={t(SHARE.includeNotes)} checked={includeNotes} onChange={(e) => option(setIncludeNotes)(e.target.checked)} />
        <Checkbox label={t(SHARE.includeBranding)} checked={includeBranding} onChange={(e) => option(setIncludeBranding)(e.target.checked)} />
        <Checkbox label={t(SHARE.protect)} checked={protect} onChange={(e) => option(setProtect)(e.target.checked)} />
        {protect ? (
          <div className="share-plan__row">
            <input className="input" type="text" autoComplete="off" aria-label={t(SHARE.password)} value={password} onChange={(e) => option(setPassword)(e.target.value)} />
            <Button size="sm" onClick={() => option(setPassword)(base64url(globalThis.crypto.getRandomValues(new Uint8Array(12))))}>
              {t(SHARE.generate)}
            </Button>
          </div>
        ) : null}
        <Field
          label={t(SHARE.validity)}
          className="share-plan__row"
          htmlFor={validityId}
          error={expiryValid ? undefined : t(SHARE.validityRange, { p0: EXPIRY_DAYS.min, p1: EXPIRY_DAYS.max })}
        >
          <input
            id={validityId}
            className="input share-plan__days"
            inputMode="numeric"
            aria-invalid={!expiryValid}
            aria-describedby={expiryValid ? undefined : `${validityId}-hint`}
            value={days}
            onChange={(e) => option(setDays)(e.target.value)}
          />
        </Field>
        <FieldText kind="hint" className="share-plan__note">
          {t(SHARE.alwaysIncluded)}
        </FieldText>
        <div className="share-plan__row">
          <Button
            variant="primary"
            disabled={busy || !canCreate || !chosen || !loaded || !expiryValid}
            onClick={() => void create()}
            aria-describedby={createOff ? createNote : undefined}
            data-testid="share-create"
          >
            {t(SHARE.create)}
          </Button>
          {createOff ? (
            <FieldText kind="hint" as="span" id={createNote}>
              {t(createOff)}
            </FieldText>
          ) : null}
        </div>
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
        onExtend={(id) => expiry !== null && void dialog.extend(id, actorId, expiry)}
        onRevoke={(id) => void dialog.revoke(id, actorId)}
      />
      {nextBefore ? (
        <Button disabled={busy} onClick={() => void dialog.show_earlier()}>
          {t(SHARE.earlier)}
        </Button>
      ) : null}
    </Dialog>
  )
}

/** The link just made and its password, shown once, each with a button that copies it. */
function CreatedLink({ url, password }: { url: string; password: string | null }) {
  return (
    <div className="share-plan__created">
      <Notice tone="success" as="p" data-testid="share-created">
        {t(SHARE.created)}
      </Notice>
      <CopyField label={SHARE.link} value={url} copy={SHARE.copyLink} copied={SHARE.linkCopied} testId="share-url" />
      {password ? <CopyField label={SHARE.password} value={password} copy={SHARE.copyPassword} copied={SHARE.passwordCopied} /> : null}
    </div>
  )
}

/** A read-only text with its copy button; a refused copy selects the text for copying by hand. */
function CopyField({ label, value, copy, copied, testId }: { label: string; value: string; copy: string; copied: string; testId?: string }) {
  const field = useRef<HTMLInputElement>(null)
  const [outcome, setOutcome] = useState<boolean | null>(null)
  const copyNow = async () => {
    const ok = await copyText(value)
    if (!ok) field.current?.select()
    setOutcome(ok)
  }
  return (
    <div className="share-plan__row">
      <Field label={t(label)} className="share-plan__row share-plan__copy">
        <input ref={field} className="input" readOnly value={value} data-testid={testId} onFocus={(e) => e.target.select()} />
      </Field>
      <Button size="sm" onClick={() => void copyNow()}>
        <Copy aria-hidden="true" size={14} />
        {t(copy)}
      </Button>
      {outcome !== null ? (
        <FieldText kind={outcome ? 'hint' : 'error'} as="span" role="status">
          {t(outcome ? copied : SHARE.copyFailed)}
        </FieldText>
      ) : null}
    </div>
  )
}
