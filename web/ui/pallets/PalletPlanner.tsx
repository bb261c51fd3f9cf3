// The pallet planner ("Cargo palletizing"): the user picks rows and a pallet type, the pallet worker builds
// a preview, and only "Apply pallets" hands the new cargo to the shell. Every change of the inputs or of
// the project stops a running calculation and discards its result; the generation counter and the kept
// project text drop answers of an abandoned worker.
import { useEffect, useRef, useState } from 'react'
import { PALLET_PRESETS } from '../../engine/core/catalogue'
import type { CargoRow, PalletPreset, Project } from '../../engine/core/model'
import { msg, t } from '../../engine/i18n'
import { useLanguage } from '../../engine/i18n/react'
import type { PalletBuildResult } from '../../engine/solvers/palletBuild'
import { start_pallet_build, type PalletBuildRun } from '../../session/workers/palletsClient'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { Field } from '../kit/Field'
import { MetricInput } from '../kit/MetricInput'
import { useMeasurements } from '../kit/measurements'
import { Notice } from '../kit/Notice'
import { PalletSummary } from './PalletSummary'
import { can_apply, checked_result, choose_preset, edit_spec, offered_rows, preset_spec, still_offered, type SpecField } from './palletPlannerModel'
import { APPLY_FAILED } from './palletTexts'
import './pallets.css'

export { PalletBalanceSummary } from './PalletBalanceSummary'
export { PalletPreview } from './PalletPreview'

export interface PalletPlannerProps {
  project: Project
  disabled: boolean
  /** Called with the result's cargo and the project text it was built from; true when applied. */
  onApply: (cargo: CargoRow[], sourceProject: string) => Promise<boolean>
  onClose: () => void
}

const SPEC_FIELDS: { field: SpecField; label: string; quantity: 'length' | 'mass'; min: number }[] = [
  { field: 'length', label: msg('Длина паллеты'), quantity: 'length', min: 0.01 },
  { field: 'width', label: msg('Ширина паллеты'), quantity: 'length', min: 0.01 },
  { field: 'deckHeight', label: msg('Высота пустой паллеты'), quantity: 'length', min: 0.01 },
  { field: 'maxHeight', label: msg('Максимальная высота с паллетой'), quantity: 'length', min: 0.01 },
  { field: 'gap', label: msg('Зазор между коробками'), quantity: 'length', min: 0 },
  { field: 'tareWeight', label: msg('Масса пустой паллеты'), quantity: 'mass', min: 0 },
  { field: 'maxGrossWeight', label: msg('Максимальная масса брутто'), quantity: 'mass', min: 0.01 },
]

export function PalletPlanner({ project, disabled, onApply, onClose }: PalletPlannerProps) {
  const language = useLanguage()
  const m = useMeasurements()
  const offered = offered_rows(project)
  const [ticked, setTicked] = useState<string[]>(() => offered.map((r) => r.id))
  const [spec, setSpec] = useState(() => preset_spec('eur12080'))
  const [mixed, setMixed] = useState(false)
  const [result, setResult] = useState<PalletBuildResult | null>(null)
  const [error, setError] = useState('')
  const [running, setRunning] = useState(false)
  const [applying, setApplying] = useState(false)
  const [shown, setShown] = useState(0)

  const run = useRef<PalletBuildRun | null>(null)
  const generation = useRef(0)
  const mounted = useRef(true)
  const projectText = JSON.stringify(project)
  const currentText = useRef(projectText)
  currentText.current = projectText

  const stop = () => {
    run.current?.stop()
    run.current = null
    generation.current++
    setRunning(false)
  }
  const discard = () => {
    stop()
    setResult(null)
    setError('')
  }

  useEffect(() => {
    mounted.current = true
    return () => {
      mounted.current = false
      run.current?.stop()
    }
  }, [])

  // A changed project stops the calculation, drops its result and unticks rows no longer offered.
  const seenProject = useRef(projectText)
  useEffect(() => {
    if (seenProject.current === projectText) return
    seenProject.current = projectText
    run.current?.stop()
    run.current = null
    generation.current++
    setRunning(false)
    setResult(null)
    setError('')
    setTicked((ids) => still_offered(ids, project))
  }, [projectText, project])

  const calculate = () => {
    stop()
    setResult(null)
    setError('')
    const mine = generation.current
    const kept = projectText
    setRunning(true)
    let answered = false
    const handle = start_pallet_build({ project, options: { spec, selectedCargoIds: ticked, mixed }, language }, (reply) => {
      answered = true
      if (!mounted.current || generation.current !== mine || currentText.current !== kept) return
      run.current = null
      setRunning(false)
      if ('error' in reply) {
        setError(reply.error)
        return
      }
      const checked = checked_result(reply.result, kept)
      if ('problem' in checked) setError(checked.problem)
      else {
        setResult(checked.result)
        setShown(0)
      }
    })
    // A worker that cannot be created answers at once; there is nothing left to stop then.
    if (!answered) run.current = handle
  }

  const apply = async () => {
    if (!result) return
    setApplying(true)
    setError('')
    let applied = false
    try {
      applied = await onApply(result.cargo, result.sourceProject)
    } catch {
      applied = false
    }
    if (!mounted.current) return
    setApplying(false)
    if (applied) onClose()
    else setError(APPLY_FAILED)
  }

  const close = () => {
    if (applying) return
    stop()
    onClose()
  }

  const toggle = (id: string, on: boolean) => {
    discard()
    setTicked((ids) => (on ? [...ids.filter((x) => x !== id), id] : ids.filter((x) => x !== id)))
  }
  const choose = (preset: PalletPreset) => {
    discard()
    setSpec((s) => choose_preset(s, preset))
  }
  const edit = (field: SpecField, value: number | null) => {
    discard()
    setSpec((s) => edit_spec(s, field, value))
  }

  const applyAllowed = can_apply({ result, running, applying, disabled, projectText })
  const pallet = result?.pallets[Math.min(shown, Math.max(0, (result?.pallets.length ?? 1) - 1))]
  const reference =
    m.system === 'imperial'
      ? t(
          'Размеры EUR {p0} × {p1} дюйм и масса около {p2} фунт — ориентир EPAL 1. Проверьте фактические массу, высоту, состояние и грузоподъёмность вашей паллеты. Остальные ограничения — редактируемые параметры расчёта.',
          { p0: m.n(120), p1: m.n(80), p2: m.n(25, 'mass') },
        )
      : t('Размеры EUR 120 × 80 см и масса около 25 кг — ориентир EPAL 1. Проверьте фактические массу, высоту, состояние и допустимую нагрузку вашей паллеты. Остальные ограничения — редактируемые параметры расчёта.')

  const footer = (
    <>
      <Button onClick={close} disabled={applying}>
        {t('Отмена')}
      </Button>
      {running ? <Button onClick={stop}>{t('Остановить расчёт')}</Button> : null}
      <Button onClick={calculate} disabled={running || applying || ticked.length === 0}>
        {running ? t('Паллеты собираются…') : t('Рассчитать паллеты')}
      </Button>
      <Button variant="primary" onClick={() => void apply()} disabled={!applyAllowed}>
        {applying ? t('Сохранение…') : t('Применить паллеты')}
      </Button>
    </>
  )

  return (
    <Dialog title={t('Паллетирование груза')} onClose={close} wide busy={running || applying} footer={footer} className="pallet-dialog">
      <div className="pallet-dialog__columns">
        <div className="pallet-dialog__column">
          <fieldset className="pallet-dialog__rows">
            <legend className="field__label">{t('Выберите прямоугольный груз')}</legend>
            {offered.length === 0 ? (
              <p className="pallet-note">{t('Для паллетирования нужен обычный прямоугольный груз. Готовые паллеты и цилиндры не преобразуются.')}</p>
            ) : (
              offered.map((r) => (
                <label key={r.id} className="checkbox">
                  <input type="checkbox" checked={ticked.includes(r.id)} onChange={(e) => toggle(r.id, e.target.checked)} />
                  <span>
                    {r.name} · {r.quantity} {t('мест')} · {m.n(r.length)} × {m.n(r.width)} × {m.n(r.height)} {m.u()}
                  </span>
                </label>
              ))
            )}
          </fieldset>
          <div className="pallet-dialog__grid">
            <Field label={t('Размер паллеты')}>
              <select className="select" value={spec.preset} onChange={(e) => choose(e.target.value as PalletPreset)}>
                {PALLET_PRESETS.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.name}
                  </option>
                ))}
                <option value="custom">{t('Своя паллета')}</option>
              </select>
            </Field>
            {SPEC_FIELDS.map(({ field, label, quantity, min }) => (
              <Field key={field} label={`${t(label)}, ${m.u(quantity)}`}>
                <MetricInput
                  className="input"
                  quantity={quantity}
                  min={min}
                  step={0.01}
                  value={spec[field]}
                  placeholder={field === 'tareWeight' ? t('Неизвестно') : undefined}
                  onChange={(v) => edit(field, v)}
                />
              </Field>
            ))}
          </div>
          <label className="checkbox">
            <input
              type="checkbox"
              checked={mixed}
              onChange={(e) => {
                discard()
                setMixed(e.target.checked)
              }}
            />
            <span>
              <span className="field__label">{t('Смешанные паллеты')}</span>
              <span className="field__hint">{t('Сначала тяжёлые коробки; разные группы выгрузки не смешиваются на одной паллете.')}</span>
            </span>
          </label>
          <p className="pallet-note">{reference}</p>
          <p className="pallet-note">{t('Готовые паллеты остаются в вертикальном положении и не ставятся друг на друга. Площадь контакта опор паллеты с полом не принимается.')}</p>
        </div>
        <div className="pallet-dialog__column">
          <Notice tone="info" as="p">
            {t('Сначала соберите и проверьте паллеты, затем загрузите их в транспорт. Исходный груз изменится только после того, как вы явно примените результат.')}
          </Notice>
          {error ? (
            <Notice tone="error" as="p" role="alert">
              {t(error)}
            </Notice>
          ) : null}
          {result ? (
            <section className="pallet-dialog__result" aria-label={t('Предпросмотр паллет')}>
              <h3 className="pallet-dialog__heading">{t('Предпросмотр паллет')}</h3>
              <p>{t('Исходных единиц: {p0}; паллет: {p1}; не размещено: {p2}', { p0: result.sourceUnits, p1: result.pallets.length, p2: result.unplaced.length })}</p>
              {result.unplaced.length > 0 ? (
                <Notice tone="error" as="p">
                  {t('Не весь груз помещается на паллеты. Измените настройки; применение недоступно, исходные единицы сохранены.')}
                </Notice>
              ) : null}
              {result.warnings.map((w) => (
                <Notice key={w} tone="warning" as="p" className="pallet-dialog__warning">
                  {t(w)}
                </Notice>
              ))}
              {pallet ? (
                <>
                  <Field label={t('Паллета для просмотра')}>
                    <select className="select" value={shown} onChange={(e) => setShown(Number(e.target.value))}>
                      {result.pallets.map((p, i) => (
                        <option key={p.id} value={i}>
                          {p.name} · {p.pallet!.items.length} {t('мест')}
                        </option>
                      ))}
                    </select>
                  </Field>
                  <PalletSummary row={pallet} sizes />
                </>
              ) : null}
            </section>
          ) : null}
        </div>
      </div>
    </Dialog>
  )
}
