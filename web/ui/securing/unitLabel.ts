// How the panels name a placed unit: row name, instance and vehicle.
import { t } from '../../engine/i18n'
import type { PlacedUnit } from './panelModel'
import { VEHICLE } from './securingTexts'

export function unit_label(unit: PlacedUnit): string {
  return `${unit.rowName ?? unit.unitId} · #${unit.instance} · ${t(VEHICLE, { p0: unit.container + 1 })}`
}
