// The planner toolbar: transport search, pallets, manual build, personal AI, history and the layout
// search, with the search's progress and stop while it runs.
import { History, Layers, PackageSearch, Sparkles, Wand2, Wrench } from 'lucide-react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { history_label, type ToolbarRules } from './toolbarRules'
import { TOOLBAR } from './texts'
import './planner.css'
import { Button } from '../kit/Button'
import { useFormats } from '../kit/measurements'

export interface ToolbarProps {
  /** From `toolbar_rules`. */
  rules: ToolbarRules
  /** Number of the project's last history entry; null without a history. */
  lastHistoryNumber: number | null
  /** An optimisation or axle search runs. */
  searching: boolean
  /** Attempts the running search has checked. */
  attempts: number
  personalAiOpen: boolean
  onFindTransport: () => void
  onPallets: () => void
  onBuildFromScratch: () => void
  onPersonalAi: () => void
  onHistory: () => void
  onImprove: () => void
  onStopSearch: () => void
}

export function Toolbar(props: ToolbarProps) {
  useLanguage()
  const f = useFormats()
  const { rules } = props
  return (
    <div className="planner-toolbar">
      <div className="planner-toolbar__buttons">
        <Button size="sm" disabled={rules.findTransportDisabled} onClick={props.onFindTransport}>
          <PackageSearch size={14} aria-hidden="true" />
          {t(TOOLBAR.findTransport)}
        </Button>
        <Button size="sm" disabled={rules.palletsDisabled} onClick={props.onPallets}>
          <Layers size={14} aria-hidden="true" />
          {t(TOOLBAR.pallets)}
        </Button>
        <Button size="sm" disabled={rules.buildDisabled} onClick={props.onBuildFromScratch}>
          <Wrench size={14} aria-hidden="true" />
          {t(TOOLBAR.buildFromScratch)}
        </Button>
        <Button size="sm" aria-pressed={props.personalAiOpen} onClick={props.onPersonalAi}>
          <Sparkles size={14} aria-hidden="true" />
          {t(TOOLBAR.personalAi)}
        </Button>
        <Button size="sm" onClick={props.onHistory}>
          <History size={14} aria-hidden="true" />
          {history_label(f, props.lastHistoryNumber)}
        </Button>
        <Button size="sm" disabled={rules.improveDisabled} onClick={props.onImprove}>
          <Wand2 size={14} aria-hidden="true" />
          {t(rules.improveLabel)}
        </Button>
      </div>
      {props.searching ? (
        <div className="planner-toolbar__search" role="status">
          <span className="spinner" aria-hidden="true" />
          <span>
            {t(TOOLBAR.attempts)} {props.attempts}
          </span>
          <Button size="sm" onClick={props.onStopSearch}>
            {t(TOOLBAR.stop)}
          </Button>
        </div>
      ) : (
        <p className="planner-toolbar__note">{t(TOOLBAR.note)}</p>
      )}
    </div>
  )
}
