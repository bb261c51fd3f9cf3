// The full experience's export menu: the document languages and every export, closed by any click
// outside it. The owner keeps it open or closed (Escape closes it too) and runs the exports.
import { ChevronDown } from 'lucide-react'
import { useEffect, useId, useRef, type ReactNode } from 'react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import type { ExportProgress, ReportKind } from '../../session/exports/reportExports'
import { export_button_label } from './exportLabel'
import { ExportAction } from './ExportAction'
import { EXPORT_ITEMS } from './texts'
import './exports.css'
import { Button } from '../kit/Button'

export interface ExportMenuProps {
  open: boolean
  onOpenChange: (open: boolean) => void
  /** The active project has a current plan. */
  hasCurrentPlan: boolean
  /** Some cargo row is a pallet. */
  hasPalletRow: boolean
  exporting: boolean
  /** Progress of the instructions export, when it reports one. */
  progress: ExportProgress | null
  languageSaving: boolean
  /** A calculation or search runs: no report is made from a plan about to change. */
  plannerBusy?: boolean
  /** The two document language selects (`DocumentLanguages`). */
  documentLanguages: ReactNode
  onExport: (kind: ReportKind) => void
  onCompanyProfile: () => void
  onShare: () => void
  onProjectJson: () => void
  onCargoCsv: () => void
}

export function ExportMenu(props: ExportMenuProps) {
  const { open, onOpenChange, hasCurrentPlan, hasPalletRow, exporting, progress, languageSaving } = props
  useLanguage()
  const root = useRef<HTMLDivElement>(null)
  const menuId = useId()

  useEffect(() => {
    if (!open) return
    const outside = (event: PointerEvent) => {
      if (root.current && event.target instanceof Node && !root.current.contains(event.target)) onOpenChange(false)
    }
    document.addEventListener('pointerdown', outside, true)
    return () => document.removeEventListener('pointerdown', outside, true)
  }, [open, onOpenChange])

  const pick = (action: () => void) => () => {
    onOpenChange(false)
    action()
  }
  const pdfBusy = exporting || languageSaving || props.plannerBusy === true
  const needsPlan = t(EXPORT_ITEMS.needsPlan)
  const label = export_button_label(exporting, progress)
  return (
    <div className="export-menu" ref={root}>
      <Button className="export-menu__button" aria-expanded={open} aria-controls={open ? menuId : undefined} onClick={() => onOpenChange(!open)}>
        {exporting ? <span className="spinner" aria-hidden="true" /> : null}
        {t(label.text, label.params)}
        <ChevronDown size={14} aria-hidden="true" />
      </Button>
      {open ? (
        <div className="export-menu__menu" id={menuId} role="group" aria-label={t(EXPORT_ITEMS.button)}>
          {props.documentLanguages}
          <div className="export-menu__items">
            <ExportAction
              label={t(EXPORT_ITEMS.loadingPlan)}
              hint={hasCurrentPlan ? t(EXPORT_ITEMS.loadingPlanHint) : needsPlan}
              disabled={!hasCurrentPlan || pdfBusy}
              onClick={pick(() => props.onExport('loadingPlan'))}
            />
            <ExportAction
              label={t(EXPORT_ITEMS.instructions)}
              hint={hasCurrentPlan ? t(EXPORT_ITEMS.instructionsHint) : needsPlan}
              disabled={!hasCurrentPlan || pdfBusy}
              onClick={pick(() => props.onExport('instructions'))}
            />
            <ExportAction
              label={t(EXPORT_ITEMS.palletLabels)}
              hint={t(EXPORT_ITEMS.palletLabelsHint)}
              disabled={!hasPalletRow || pdfBusy}
              onClick={pick(() => props.onExport('palletLabels'))}
            />
            <ExportAction label={t(EXPORT_ITEMS.company)} onClick={pick(props.onCompanyProfile)} />
            <ExportAction label={t(EXPORT_ITEMS.share)} onClick={pick(props.onShare)} />
            <ExportAction label={t(EXPORT_ITEMS.projectJson)} hint={t(EXPORT_ITEMS.projectJsonHint)} onClick={pick(props.onProjectJson)} />
            <ExportAction label={t(EXPORT_ITEMS.cargoCsv)} onClick={pick(props.onCargoCsv)} />
          </div>
        </div>
      ) : null}
    </div>
  )
}
