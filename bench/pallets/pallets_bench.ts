// Times build_pallets on 2,500 boxes of 50 rows (sizes 20 to 60 cm, 2 to 30 kg, three unloading groups)
// built onto EUR pallets with mixed pallets on. Prints the median of three runs after a warm-up, the
// number of pallets and their mean fill: the boxes' volume over the space above the deck up to the
// height limit.

import { PALLET_PRESETS } from '../../web/engine/core/catalogue'
import type { CargoRow, PalletSpec } from '../../web/engine/core/model'
import { validate_project } from '../../web/engine/core/validate'
import { build_pallets, type PalletBuildResult } from '../../web/engine/solvers/palletBuild'
import { project, row } from '../../web/tests/planner/fixtures'
import { lcg } from '../solver/mixed_job'

function boxes(): CargoRow[] {
  const next = lcg(2500)
  const between = (lo: number, hi: number) => Math.round(lo + next() * (hi - lo))
  const rows: CargoRow[] = []
  for (let i = 0; i < 50; i++) {
    rows.push(
      row(`b${i}`, {
        name: `Carton ${i + 1}`,
        length: between(20, 60),
        width: between(20, 40),
        height: between(15, 45),
        weight: between(2, 30),
        quantity: 50,
        unloadOrder: i % 3,
        rotation: i % 4 === 0 ? 'all' : 'horizontal',
        floorOnly: i % 10 === 0,
      }),
    )
  }
  return rows
}

const spec: PalletSpec = structuredClone(PALLET_PRESETS.find((p) => p.id === 'eur12080')!.spec)
const job = project(boxes())
const options = { spec, selectedCargoIds: job.cargo.map((r) => r.id), mixed: true }

function checked(result: PalletBuildResult): PalletBuildResult {
  if (result.unplaced.length > 0) throw new Error(`${result.unplaced.length} boxes found no pallet`)
  if (validate_project({ ...job, cargo: result.cargo }).length > 0) throw new Error('the palletised project does not validate')
  return result
}

const first = checked(build_pallets(job, options))
const samples: number[] = []
for (let i = 0; i < 3; i++) {
  const start = performance.now()
  build_pallets(job, options)
  samples.push(performance.now() - start)
}
samples.sort((a, b) => a - b)

const space = spec.length * spec.width * (spec.maxHeight - spec.deckHeight)
const fills = first.pallets.map((r) => r.pallet!.items.reduce((sum, i) => sum + i.placement.length * i.placement.width * i.placement.height, 0) / space)
console.log(
  JSON.stringify({
    pallets2500Ms: Math.round(samples[1]! * 10) / 10,
    palletCount: first.pallets.length,
    meanPalletFill: Math.round((fills.reduce((a, b) => a + b, 0) / fills.length) * 1000) / 1000,
  }),
)
