// The cargo form's placement rules: rotation, stacking, floor only, the weight allowed on top, the
// unloading queue, the centre of gravity and the actual support area; and, while the simple form keeps
// them folded, the list of the rules that differ from the defaults.
import type { CargoRow, Rotation } from '../../engine/core/model'
import { effectiveRotation } from '../../engine/core/readings'
import { field_precision } from '../../engine/core/units'
import { t } from '../../engine/i18n'
import { Field } from '../kit/Field'
import { MetricInput } from '../kit/MetricInput'
import { useMeasurements } from '../kit/measurements'
import { form_kind, MAX_TOP_LOAD, MIN_EDGE } from './cargoRules'
import { typed, type CargoDraft } from './useCargoDraft'

function Check({ label, hint, checked, onChange, disabled }: { label: string; hint?: string; checked: boolean; onChange: (v: boolean) => void; disabled?: boolean }) {
  return (
    <label className="cargo-check">
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(e) => onChange(e.currentTarget.checked)} />
      <span>
        {label}
        {hint ? <small className="cargo-hint">{hint}</small> : null}
      </span>
    </label>
  )
}

export function PlacementRules({ form, initial, id }: { form: CargoDraft; initial: CargoRow; id: (name: string) => string }) {
  const m = useMeasurements()
  const { draft, setDraft, edit } = form
  const kind = form_kind(draft)
  const rotation = effectiveRotation(draft)
  const bearingEnabled = draft.bearingArea !== undefined || (draft.shape === 'box' && rotation === 'horizontal')
  return (
    <div className="cargo-rules">
      <Field
        htmlFor={id('rotation')}
        label={t('Поворот груза')}
        hint={
          kind === 'bucket'
            ? t('Ведро всегда стоит вертикально; поворот на полу разрешён.')
            : kind === 'roll'
              ? t('Рулон можно ставить стоя или класть вдоль/поперёк контейнера.')
              : t('Горизонтальный поворот сохраняет верх. Три плоскости позволяют класть коробку на другую грань.')
        }
      >
        <select id={id('rotation')} className="cargo-select" value={rotation} disabled={kind === 'bucket'} onChange={(e) => form.setRotation(e.currentTarget.value as Rotation)}>
          <option value="horizontal">{t('Только в горизонтальной плоскости')}</option>
          <option value="all">{t('В трёх плоскостях')}</option>
        </select>
      </Field>
      <Check
        label={t('Можно ставить груз сверху')}
        hint={kind === 'roll' ? t('Также разрешить опору верхнего рулона на пару нижних') : t('Разрешить опору на это место')}
        checked={draft.stackable}
        onChange={(stackable) => edit({ stackable })}
      />
      <Check label={t('Только пол контейнера')} hint={t('Не ставить этот груз на другую единицу')} checked={draft.floorOnly} onChange={(floorOnly) => edit({ floorOnly })} />
      <div className="cargo-grid cargo-grid--2">
        <Field htmlFor={id('top')} label={`${t('Допустимый вес сверху')}, ${m.u('mass')}`}>
          <MetricInput
            id={id('top')}
            className="cargo-input"
            quantity="mass"
            precision={field_precision('mass')}
            value={draft.maxTopLoad ?? null}
            min={0}
            max={MAX_TOP_LOAD}
            step={0.1}
            placeholder={t('Не подтверждено (м)')}
            onChange={(v) => edit({ maxTopLoad: v })}
          />
        </Field>
        <Field htmlFor={id('unload')} label={t('Очередь выгрузки')} hint={t('1 — первым')}>
          <input id={id('unload')} className="cargo-input" type="number" min={0} max={99} step={1} value={form.unloadText} onChange={(e) => form.setUnloadText(e.currentTarget.value)} />
        </Field>
      </div>
      <p className="cargo-note">
        {t('0 — очередь не задана. Чтобы ограничить вес сверху, нужен известный вес верхнего груза. Штабелирование рулонов требует проверки крепления и противооткатных упоров.')}
      </p>
      <details className="cargo-section" open={initial.massCenter !== undefined || initial.bearingArea !== undefined}>
        <summary>{t('Центр тяжести и фактическая опора')}</summary>
        <Check
          label={t('Центр тяжести известен')}
          hint={t('Координаты от нижнего угла исходной упаковки, до поворота')}
          checked={draft.massCenter !== undefined}
          onChange={form.setMassCenter}
        />
        {draft.massCenter ? (
          <fieldset className="cargo-grid cargo-grid--3">
            <legend>{`${t('Центр тяжести')}, ${m.u('length')}`}</legend>
            {(['x', 'y', 'z'] as const).map((axis) => {
              const edge = axis === 'x' ? draft.length : axis === 'y' ? draft.width : draft.height
              return (
                <Field key={axis} htmlFor={id(`cog-${axis}`)} label={axis.toUpperCase()}>
                  <MetricInput
                    id={id(`cog-${axis}`)}
                    className="cargo-input"
                    quantity="length"
                    precision={field_precision('length')}
                    required
                    min={0}
                    max={Number.isFinite(edge) ? edge : undefined}
                    value={draft.massCenter?.[axis] ?? null}
                    onChange={(v) => setDraft((d) => (d.massCenter ? { ...d, massCenter: { ...d.massCenter, [axis]: typed(v) } } : d))}
                  />
                </Field>
              )
            })}
          </fieldset>
        ) : null}
        <Field htmlFor={id('area')} label={`${t('Фактическая площадь опоры')}, ${m.u('area')}`} hint={t('Для вертикальной коробки: общая площадь ножек или основания. Неизвестная площадь не заменяется размерами.')}>
          <MetricInput
            id={id('area')}
            className="cargo-input"
            quantity="area"
            precision={field_precision('area')}
            min={MIN_EDGE}
            max={Number.isFinite(draft.length * draft.width) ? draft.length * draft.width : undefined}
            step={0.1}
            disabled={!bearingEnabled}
            placeholder={t('Не подтверждено')}
            value={draft.bearingArea ?? null}
            onChange={form.setBearingArea}
          />
        </Field>
        <p className="cargo-note">
          {t('Центр тяжести пересчитывается при повороте. Для площади опоры выберите горизонтальный поворот; очистите площадь опоры перед сменой типа или разрешением переворота.')}
        </p>
      </details>
    </div>
  )
}

/** The rules that differ from the defaults, listed while the simple form keeps them folded. */
export function RulesCallout({ draft, unloadText }: { draft: CargoRow; unloadText: string }) {
  const m = useMeasurements()
  const active: string[] = []
  if (draft.floorOnly) active.push(t('Только пол контейнера'))
  if (!draft.stackable) active.push(`${t('Можно ставить груз сверху')}: ${t('Нет')}`)
  if (draft.shape === 'box' && effectiveRotation(draft) === 'all') active.push(`${t('Поворот груза')}: ${t('В трёх плоскостях')}`)
  if (typeof draft.maxTopLoad === 'number') active.push(`${t('Допустимый вес сверху')}: ${m.n(draft.maxTopLoad, 'mass', 2)} ${m.u('mass')}`)
  const unloadOrder = Number(unloadText)
  if (unloadOrder > 0) active.push(`${t('Очередь выгрузки')}: ${unloadOrder}`)
  if (draft.massCenter) active.push(t('Центр тяжести известен'))
  if (draft.bearingArea !== undefined) active.push(`${t('Фактическая площадь опоры')}: ${m.n(draft.bearingArea, 'area', 1)} ${m.u('area')}`)
  return (
    <div className="cargo-callout">
      <p>{t('Действуют ограничения размещения. Откройте «Дополнительно».')}</p>
      <ul>
        {active.map((r) => (
          <li key={r}>{r}</li>
        ))}
      </ul>
    </div>
  )
}
