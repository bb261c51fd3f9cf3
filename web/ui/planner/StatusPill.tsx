// The plan's state beside the project name: calculating, calculated, built by hand or draft.
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { status_pill } from './pillState'
import './planner.css'

export interface StatusPillProps {
  /** Any run holds the worker. */
  busy: boolean
  /** The stored plan is current for the project. */
  current: boolean
  /** Units of the current plan still wait to be placed by hand. */
  manual?: boolean
}

export function StatusPill({ busy, current, manual = false }: StatusPillProps) {
  useLanguage()
  const pill = status_pill(busy, current, manual)
  return (
    <span className={pill.ready ? 'pill pill--ready planner-pill' : 'pill planner-pill'} role="status" data-state={busy ? 'busy' : current ? (manual ? 'manual' : 'ready') : 'draft'}>
      {busy ? <span className="spinner planner-pill__spinner" aria-hidden="true" /> : null}
      {t(pill.label)}
    </span>
  )
}
