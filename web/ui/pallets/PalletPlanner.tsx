// The pallet planner ("Cargo palletizing"): the user picks rows and a pallet type, the store's pallet run
// builds a preview in its worker, and only "Apply pallets" hands the new cargo to the shell. Every change of
// the inputs stops a running calculation and discards its result; the run itself drops answers of an
// abandoned calculation and everything computed for a project that changed since.
import { useEffect, useRef, useState } from 'react'
import { PALLET_PRESETS } from '../../engine/core/catalogue'
import type { CargoRow, PalletPreset, Project } from '../../engine/core/model'
import { msg, t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { Field } from '../kit/Field'
import { MetricInput } from '../kit/MetricInput'
import { field_precision } from '../../engine/core/units'
import { UnitSystemProvider, useMeasurements } from '../kit/measurements'
import { Notice } from '../kit/Notice'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { PalletResult } from './PalletResult'
import { can_apply, choose_preset, edit_spec, offered_rows, preset_spec, still_offered, type SpecField } from './palletPlannerModel'
import { APPLY_FAILED } from './palletTexts'
import './pallets.css'
import { Select } from '../kit/Select'
import { FieldText } from '../kit/FieldText'
import { Checkbox } from '../kit/Checkbox'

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

export function PalletPlanner(props: PalletPlannerProps) {
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <PalletPlannerContent {...props} />
    </UnitSystemProvider>
  )
}

function PalletPlannerContent({ project, disabled, onApply, onClose }: PalletPlannerProps) {
  const store = usePlannerStore()
  const runs = store.pallets
  const { running, result, error: runError } = usePlanner((s) => s.pallets)
  const m = useMeasurements()
  const offered = offered_rows(project)
  const [ticked, setTicked] = useState<string[]>(() => offered.map((r) => r.id))
  const [spec, setSpec] = useState(() => preset_spec('eur12080'))
  const [mixed, setMixed] = useState(false)
  const [applyError, setApplyError] = useState('')
  const [applying, setApplying] = useState(false)
  const [shown, setShown] = useState(0)
  const mounted = useRef(true)
  const projectText = JSON.stringify(project)
  const error = applyError || runError

  // The calculation lives in the store; closing the dialog ends it and forgets its result.
  useEffect(() => {
    mounted.current = true
    runs.discard()
    return () => {
      mounted.current = false
      runs.discard()
    }
  }, [runs])

  // The store drops a calculation for a changed project; the rows no longer offered are unticked here.
  const seenProject = useRef(projectText)
  useEffect(() => {
    if (seenProject.current === projectText) return
    seenProject.current = projectText
    setApplyError('')
    setTicked((ids) => still_offered(ids, project))
  }, [projectText, project])

  const discard = () => {
    setApplyError('')
    runs.discard()
  }

  const calculate = () => {
    discard()
    setShown(0)
    runs.calculate({ spec, selectedCargoIds: ticked, mixed })
  }

  const apply = async () => {
    if (!result) return
    setApplying(true)
    setApplyError('')
    let applied = false
    try {
      applied = await onApply(result.cargo, result.sourceProject)
    } catch {
      applied = false
    }
    if (!mounted.current) return
    setApplying(false)
    if (applied) onClose()
    else setApplyError(APPLY_FAILED)
  }

  const close = () => {
    if (applying) return
    runs.discard()
    onClose()
  }
  const stop = () => runs.stop()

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
            <FieldText kind="label" as="legend">
              {t('Выберите прямоугольный груз')}
            </FieldText>
            {offered.length === 0 ? (
              <p className="pallet-note">{t('Для паллетирования нужен обычный прямоугольный груз. Готовые паллеты и цилиндры не преобразуются.')}</p>
            ) : (
              offered.map((r) => (
                <Checkbox
                  key={r.id}
                  checked={ticked.includes(r.id)}
                  onChange={(e) => toggle(r.id, e.target.checked)}
                  label={
                    <>
                      {r.name} · {r.quantity} {t('мест', { p0: r.quantity })} · {m.n(r.length)} × {m.n(r.width)} × {m.n(r.height)} {m.u()}
                    </>
                  }
                />
              ))
            )}
          </fieldset>
          <div className="pallet-dialog__grid">
            <Field label={t('Размер паллеты')}>
              <Select value={spec.preset} onChange={(e) => choose(e.target.value as PalletPreset)}>
                {PALLET_PRESETS.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.name}
                  </option>
                ))}
                <option value="custom">{t('Своя паллета')}</option>
              </Select>
            </Field>
            {SPEC_FIELDS.map(({ field, label, quantity, min }) => (
              <Field key={field} label={`${t(label)}, ${m.u(quantity)}`}>
                <MetricInput
                  className="input"
                  quantity={quantity}
                  precision={field_precision(quantity)}
                  min={min}
                  step={0.01}
                  value={spec[field]}
                  placeholder={field === 'tareWeight' ? t('Неизвестно') : undefined}
                  onChange={(v) => edit(field, v)}
                />
              </Field>
            ))}
          </div>
          <Checkbox
            checked={mixed}
            onChange={(e) => {
              discard()
              setMixed(e.target.checked)
            }}
            label={t('Смешанные паллеты')}
            hint={t('Сначала тяжёлые коробки; разные группы выгрузки не смешиваются на одной паллете.')}
          />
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
          {result ? <PalletResult result={result} project={project} shown={shown} onShow={setShown} /> : null}
        </div>
      </div>
    </Dialog>
  )
}
