// The plan links made so far: each with its state, validity, views and protection, extended or revoked
// (a revocation asks first).
import { useState } from 'react'
import { t } from '../../../engine/i18n'
import { linkState, type ShareLink } from '../../../session/cloudShare/shareLinks'
import { Button } from '../../kit/Button'
import { Notice } from '../../kit/Notice'
import { SHARE } from './shareDialogTexts'

export interface ShareLinkListProps {
  links: readonly ShareLink[]
  busy: boolean
  /** The role may extend links (owner or editor). */
  canExtend: boolean
  /** The validity typed in the dialog is a whole number of days in range. */
  expiryValid: boolean
  language: string
  onExtend(id: string): void
  onRevoke(id: string): void
}

const STATE_TEXT = { revoked: SHARE.stateRevoked, active: SHARE.stateActive, expired: SHARE.stateExpired } as const

export function ShareLinkList({ links, busy, canExtend, expiryValid, language, onExtend, onRevoke }: ShareLinkListProps) {
  const [revoking, setRevoking] = useState<string | null>(null)
  const now = Date.now()
  return (
    <ul className="share-plan__links" data-testid="share-links">
      {links.map((link) => {
        const state = linkState(link, now)
        return (
          <li key={link.id} data-state={state}>
            <strong className="share-plan__title">{link.title}</strong>
            <span className={state === 'active' ? 'pill pill--ready' : 'pill'}>{t(STATE_TEXT[state])}</span>
            <span className="muted">{t(SHARE.validUntil, { p0: new Date(link.expiresAt).toLocaleString(language) })}</span>
            <span className="muted">{t(SHARE.views, { p0: link.viewCount })}</span>
            {link.passwordProtected ? <span className="muted">{t(SHARE.protected)}</span> : null}
            <span className="share-plan__link-actions">
              {state !== 'revoked' && canExtend ? (
                <Button size="sm" disabled={busy || !expiryValid} onClick={() => onExtend(link.id)}>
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
                <Button
                  size="sm"
                  variant="danger"
                  disabled={busy}
                  onClick={() => {
                    setRevoking(null)
                    onRevoke(link.id)
                  }}
                  data-testid="share-revoke-confirm"
                >
                  {t(SHARE.revoke)}
                </Button>
              </Notice>
            ) : null}
          </li>
        )
      })}
    </ul>
  )
}
