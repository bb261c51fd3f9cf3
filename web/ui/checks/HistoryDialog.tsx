// The layout history of one project: the newest versions first, a preview of the selected one with its
// quality figures, restore and the reference ("anchor") mark. Actions are callbacks.
import { useState, type ReactNode } from 'react'
import type { Plan, Project } from '../../engine/core/model'
import { parse_rfc3339 } from '../../engine/core/rfc3339'
import { i18n } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import type { LayoutHistory } from '../../engine/workspace/history'
import { reason_for_display } from '../../engine/workspace/changeReasons'
import { useFormats } from '../kit/measurements'
import { Dialog } from '../kit/Dialog'
import { QualityPanel } from './QualityPanel'
import { HISTORY } from './texts'
import { shown_history_count } from './view'
import './checks.css'
import { Button } from '../kit/Button'

export interface HistoryDialogProps {
  history: LayoutHistory | undefined
  /** A calculation or search runs, or edits are disabled. */
  locked: boolean
  onRestore: (entryId: string) => void
  onAnchor: (entryId: string) => void
  onClose: () => void
  preview?: (project: Project, plan: Plan | undefined) => ReactNode
}

export function HistoryDialog({ history, locked, onRestore, onAnchor, onClose, preview }: HistoryDialogProps) {
  const f = useFormats()
  const language = useLanguage()
  const entries = history?.entries ?? []
  const [presses, setPresses] = useState(0)
  const [selectedId, setSelected] = useState(history?.currentId ?? entries.at(-1)?.id)
  const newest = [...entries].reverse()
  const shown = newest.slice(0, shown_history_count(entries.length, presses))
  const hidden = entries.length - shown.length
  const selected = entries.find((e) => e.id === selectedId) ?? entries.at(-1)
  const anchor = entries.find((e) => e.id === history?.anchorId)
  const time = (text: string) => {
    const instant = parse_rfc3339(text)
    return instant ? new Date(instant.epochMs).toLocaleString(f.locale) : text
  }
  const isCurrent = selected !== undefined && selected.id === history?.currentId
  return (
    <Dialog
      className="checks-dialog"
      wide
      title={f.tr(HISTORY.title)}
      onClose={onClose}
      footer={
        <>
          <Button onClick={onClose}>
            {f.tr(HISTORY.close)}
          </Button>
          {selected?.plan && (
            <Button disabled={locked} title={f.tr(HISTORY.makeAnchorHint, { p0: selected.number })} onClick={() => onAnchor(selected.id)}>
              {f.tr(HISTORY.makeAnchor)}
            </Button>
          )}
          {selected && !isCurrent && (
            <Button variant="primary" disabled={locked} onClick={() => onRestore(selected.id)}>
              {f.tr(HISTORY.restore)} {selected.number}
            </Button>
          )}
        </>
      }
    >
      <p className="checks-note">{f.tr(HISTORY.intro)}</p>
      {locked && (
        <p className="checks-alert" role="status">
          {f.tr(HISTORY.wait)}
        </p>
      )}
      {anchor && (
        <div>
          <Button onClick={() => setSelected(anchor.id)}>
            {f.tr(HISTORY.anchorButton)} {anchor.number}
          </Button>
        </div>
      )}
      {entries.length === 0 ? (
        <p className="checks-note">{f.tr(HISTORY.empty)}</p>
      ) : (
        <ul className="checks-notes" style={{ listStyle: 'none', padding: 0 }} aria-label={f.tr(HISTORY.title)}>
          {shown.map((e) => (
            <li key={e.id}>
              <button type="button" className="checks-choice checks-history-row" aria-pressed={e.id === selected?.id} onClick={() => setSelected(e.id)}>
                <span>
                  <span className="checks-row__title">
                    {f.tr(HISTORY.version)} {e.number} · {reason_for_display(i18n, language, e.reason)}
                  </span>
                  <br />
                  <span className="checks-row__text">
                    {time(e.createdAt)} · {e.plan ? f.tr(HISTORY.units, { p0: e.plan.placements.length }) : f.tr(HISTORY.original)}
                  </span>
                </span>
                <span className="checks-row__text">{e.id === history?.currentId ? f.tr(HISTORY.current) : e.id === history?.anchorId ? f.tr(HISTORY.anchor) : ''}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {hidden > 0 && (
        <div>
          <Button onClick={() => setPresses((n) => n + 1)}>
            {f.tr(HISTORY.showEarlier)} {hidden}
          </Button>
        </div>
      )}
      {selected && (
        <section aria-label={f.tr(HISTORY.preview)}>
          <h3 className="checks-panel__heading">
            {f.tr(HISTORY.preview)} {selected.number}
          </h3>
          {preview?.(selected.project, selected.plan)}
          {selected.plan && <QualityPanel project={selected.project} plan={selected.plan} />}
        </section>
      )}
      <p className="checks-note">{f.tr(HISTORY.localNote)}</p>
    </Dialog>
  )
}
