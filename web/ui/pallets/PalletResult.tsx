// The pallet planner's preview of a calculation: the counts, what could not be placed, the builder's
// warnings, and one pallet at a time with its summary.
import type { PalletBuildResult } from '../../engine/solvers/palletBuild'
import { t } from '../../engine/i18n'
import { Field } from '../kit/Field'
import { Notice } from '../kit/Notice'
import type { Project } from '../../engine/core/model'
import { rows_left_over } from './palletPlannerModel'
import { PalletSummary } from './PalletSummary'
import { Select } from '../kit/Select'

export function PalletResult({ result, project, shown, onShow }: { result: PalletBuildResult; project: Project; shown: number; onShow: (index: number) => void }) {
  const left = rows_left_over(result, project)
  const pallet = result.pallets[Math.min(shown, Math.max(0, result.pallets.length - 1))]
  return (
    <section className="pallet-dialog__result" aria-label={t('Предпросмотр паллет')}>
      <h3 className="pallet-dialog__heading">{t('Предпросмотр паллет')}</h3>
      <p>{t('Исходных единиц: {p0}; паллет: {p1}; не размещено: {p2}', { p0: result.sourceUnits, p1: result.pallets.length, p2: result.unplaced.length })}</p>
      {result.unplaced.length > 0 ? (
        <Notice tone="error" as="p">
          {t('Не весь груз помещается на паллеты. Измените настройки; применение недоступно, исходные единицы сохранены.')}{' '}
          {t('Не помещаются: {p0}', { p0: left.map((r) => `${r.name} × ${r.count}`).join(', ') })}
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
            <Select value={shown} onChange={(e) => onShow(Number(e.target.value))}>
              {result.pallets.map((p, i) => (
                <option key={p.id} value={i}>
                  {p.name} · {p.pallet!.items.length} {t('мест', { p0: p.pallet!.items.length })}
                </option>
              ))}
            </Select>
          </Field>
          <PalletSummary row={pallet} sizes />
        </>
      ) : null}
    </section>
  )
}
