// The four-step guide of the simple experience, and the button that brings it back once hidden.
import { Check } from 'lucide-react'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { guide_calculate_disabled, guide_items, type GuideStep } from './guideSteps'
import { GUIDE } from './texts'
import './planner.css'
import { Button } from '../kit/Button'

export interface GuideProps {
  /** From `guide_step`. */
  step: GuideStep
  /** A calculation (not a search) runs. */
  calculating: boolean
  /** Any run holds the worker. */
  busy: boolean
  /** Opens the cargo tab, or the cargo dialog with a new row when the project has none. */
  onCargo: () => void
  onTransport: () => void
  onCalculate: () => void
  onHide: () => void
}

export function Guide({ step, calculating, busy, onCargo, onTransport, onCalculate, onHide }: GuideProps) {
  useLanguage()
  const actions: Partial<Record<GuideStep, () => void>> = { cargo: onCargo, equipment: onTransport, calculate: onCalculate }
  return (
    <section className="planner-guide">
      <ol className="planner-guide__steps">
        {guide_items(step, calculating).map((item) => {
          const body = (
            <>
              <span className="planner-guide__mark" aria-hidden="true">
                {item.done ? <Check size={14} /> : item.number}
              </span>
              <span className="planner-guide__label">{t(item.label)}</span>
              {item.state ? <span className="planner-guide__state">{t(item.state)}</span> : null}
            </>
          )
          const action = actions[item.step]
          return (
            <li key={item.step} className="planner-guide__step" data-done={item.done} data-current={item.current}>
              {action ? (
                <button
                  type="button"
                  className="planner-guide__button"
                  aria-current={item.current ? 'step' : undefined}
                  disabled={item.step === 'calculate' && guide_calculate_disabled(step, busy)}
                  onClick={action}
                >
                  {body}
                </button>
              ) : (
                <span className="planner-guide__button planner-guide__button--text" aria-current={item.current ? 'step' : undefined}>
                  {body}
                </span>
              )}
            </li>
          )
        })}
      </ol>
      <Button variant="ghost" size="sm" className="planner-guide__hide" onClick={onHide}>
        {t(GUIDE.hide)}
      </Button>
    </section>
  )
}

export function ShowTipsButton({ onShow }: { onShow: () => void }) {
  useLanguage()
  return (
    <Button variant="ghost" size="sm" className="planner-guide__show" onClick={onShow}>
      {t(GUIDE.show)}
    </Button>
  )
}
