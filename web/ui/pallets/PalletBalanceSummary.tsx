// A pallet's calculated centre of gravity and its offset from the deck centre, or why it is unknown.
import type { PalletRecord } from '../../engine/core/model'
import { pallet_balance } from '../../engine/core/pallet'
import { t } from '../../engine/i18n'
import { useMeasurements } from '../kit/measurements'

export function PalletBalanceSummary({ record }: { record: PalletRecord }) {
  const m = useMeasurements()
  const { target, center, offset } = pallet_balance(record)
  const n = (v: number) => m.n(v, 'length', 3)
  return (
    <div className="pallet-balance">
      {center && offset ? (
        <>
          <p>{m.text('Расчётный центр тяжести паллеты: X {p0} / Y {p1} / Z {p2} см.', { p0: n(center.x), p1: n(center.y), p2: n(center.z) })}</p>
          <p>{m.text('Смещение от центра настила: X {p0} / Y {p1} см. Центр настила: {p2} / {p3} см.', { p0: n(offset.x), p1: n(offset.y), p2: n(target.x), p3: n(target.y) })}</p>
        </>
      ) : (
        <p>{t('Центр тяжести паллеты не подтверждён: проверьте массу пустой паллеты и массу каждой коробки.')}</p>
      )}
      <p className="pallet-note">{t('Центр тяжести и центровка раскладки не подтверждают устойчивость паллеты. Фактические опоры, крепление и условия обработки проверьте отдельно.')}</p>
    </div>
  )
}
