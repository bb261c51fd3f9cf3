// The top bar: the trail with the page name, and on the right the host's indicators, the
// language switcher, the save state and help.
import './navigation.css'
import { CircleHelp, Menu } from 'lucide-react'
import type { ReactNode } from 'react'
import { t } from '../../engine/i18n'
import { LanguageSwitcher, type LanguageSwitcherProps } from './LanguageSwitcher'
import { SAVED_AT, SAVED_AT_PREFIX, SAVED_TOOLTIP, type SaveState } from './navigation'
import { IconButton } from '../kit/IconButton'
import type { CommandView } from '../kit/useCommand'

export interface TopBarProps {
  /** The page name as a source text. */
  pageName: string
  saveState?: SaveState
  /** Formatted last-saved time; empty when unknown. */
  lastSavedTime?: string
  language: LanguageSwitcherProps
  /** The command table's help. */
  help: CommandView
  onOpenMenu?: () => void
  /** Cloud indicator, workspace file button and application panel, given by their owners. */
  before?: ReactNode
  /** The account button. */
  after?: ReactNode
}

export function TopBar(props: TopBarProps) {
  const state = props.saveState
  // When saved, the tooltip adds "Saved" and the time after a blank.
  const savedAt = props.lastSavedTime ? ` ${t(SAVED_AT_PREFIX)} ${props.lastSavedTime}` : ''
  const tooltip = !state ? '' : state.tooltip === SAVED_TOOLTIP ? `${t(state.tooltip)} ${t(SAVED_AT, { p0: savedAt })}` : t(state.tooltip)
  return (
    <header className="topbar">
      {props.onOpenMenu ? (
        <IconButton className="topbar__menu" label={t('Открыть меню')} onClick={props.onOpenMenu}>
          <Menu size={16} aria-hidden="true" />
        </IconButton>
      ) : null}
      <nav className="topbar__trail" aria-label={t('Путь')}>
        <span className="muted">{t('Рабочее пространство')}</span>
        <span className="muted" aria-hidden="true">
          /
        </span>
        <span className="topbar__page">{t(props.pageName)}</span>
      </nav>
      <div className="topbar__right">
        {props.before}
        <LanguageSwitcher {...props.language} />
        {state ? (
          <span className={state.failed ? 'pill pill--failed' : 'pill'} title={tooltip} role="status">
            {t(state.label)}
          </span>
        ) : null}
        <IconButton label={props.help.label} title={props.help.hint} disabled={!props.help.enabled} onClick={props.help.run}>
          <CircleHelp size={16} aria-hidden="true" />
        </IconButton>
        {props.after}
      </div>
    </header>
  )
}
