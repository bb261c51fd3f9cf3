import { renderToStaticMarkup } from 'react-dom/server'
import { describe, expect, it } from 'vitest'
import { find_preset } from '../../engine/core/catalogue'
import { NOT_PLACED_MANUALLY, start_manual_build } from '../../engine/core/manualBuild'
import type { Plan } from '../../engine/core/model'
import { translate } from '../../engine/i18n'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { project, row } from '../../tests/planner/fixtures'
import type { Formats } from '../kit/measurements'
import { UnplacedList } from './UnplacedList'
import { unplaced_groups } from './view'

const en: Formats = { tr: (text, params) => translate('en', text, params), locale: 'en' }
const truck = { ...find_preset('truck')!.equipment, count: 1 }

function listed(cargo: Parameters<typeof project>[0], planned: (p: ReturnType<typeof project>) => Plan = solve_plan): string {
  const p = project(cargo, { equipment: truck })
  const groups = unplaced_groups(en, p, planned(p))
  return renderToStaticMarkup(<UnplacedList f={en} groups={groups} onOpenCargo={() => {}} onFindTransport={() => {}} findDisabled={false} />)
}

const NO_PLACE = 'No location found considering support, orientation, gaps, delivery method, and weight limit.'
const FLOOR_FULL = 'Floor full: no transport unit has floor space left for this “Floor only” cargo.'
const PAYLOAD_USED = 'Payload used up: no transport unit can take another of these by weight.'
const CANNOT_TAKE = 'The current transport cannot take all the cargo. Compare other options in “Find transport”.'
const NOT_IN_PLAN = 'These units are not in the plan for the current transport. Compare other options in “Find transport”.'

describe('the unplaced list', () => {
  it.each([
    {
      why: 'a full floor is named beside the stored reason',
      cargo: [row('pal', { name: 'Europallet', length: 120, width: 80, height: 150, weight: 400, quantity: 46, floorOnly: true, stackable: false })],
      reason: NO_PLACE,
      cause: FLOOR_FULL,
      note: CANNOT_TAKE,
    },
    {
      why: 'a used-up payload is named beside the stored reason',
      cargo: [row('heavy', { name: 'Castings', length: 100, width: 100, height: 100, weight: 1000, quantity: 30 })],
      reason: NO_PLACE,
      cause: PAYLOAD_USED,
      note: CANNOT_TAKE,
    },
    {
      why: 'units left for want of room claim no cause',
      cargo: [row('sack', { name: 'Sacks', length: 120, width: 100, height: 130, weight: 10, quantity: 100 })],
      reason: NO_PLACE,
      cause: null,
      note: NOT_IN_PLAN,
    },
    {
      why: 'a unit too long for the body keeps its stored reason alone',
      cargo: [row('long', { name: 'Beam', length: 1500, quantity: 2 })],
      reason: 'Does not fit vehicle or door dimensions',
      cause: null,
      note: NOT_IN_PLAN,
    },
  ])('$why, and "Find transport" is offered', ({ cargo, reason, cause, note }) => {
    const html = listed(cargo)
    expect(html).toContain(cargo[0]!.name)
    expect(html).toContain(reason)
    for (const text of [FLOOR_FULL, PAYLOAD_USED]) {
      if (text === cause) expect(html).toContain(text)
      else expect(html).not.toContain(text)
    }
    expect(html).toContain(note)
    expect(html).not.toContain(note === CANNOT_TAKE ? NOT_IN_PLAN : CANNOT_TAKE)
    expect(html).toMatch(/<button[^>]*>Find transport<\/button>/)
  })

  it.each([
    { why: 'units waiting in a hand build', planned: start_manual_build, offered: false },
    {
      why: 'a unit taken out by hand beside a beam the packer could not place',
      planned: (p: ReturnType<typeof project>): Plan => {
        const plan = solve_plan(p)
        const [taken, ...kept] = plan.placements
        return { ...plan, placements: kept, unplaced: [...plan.unplaced, { cargoId: taken!.cargoId, instance: taken!.instance, reason: NOT_PLACED_MANUALLY }] }
      },
      offered: true,
    },
  ])('lists $why and offers other transport only for what the packer left: $offered', ({ planned, offered }) => {
    const html = listed([row('box', { name: 'Crate', quantity: 3 }), row('long', { name: 'Beam', length: 1500 })], planned)
    expect(html).toContain('Crate')
    expect(html).toContain('Not yet placed manually')
    expect(html.includes('Find transport')).toBe(offered)
    expect(html.includes(NOT_IN_PLAN)).toBe(offered)
  })

  it.each([
    { count: 1, want: '1 pc.' },
    { count: 2, want: '2 pcs.' },
  ])('counts a row of $count in its form', ({ count, want }) => {
    const html = listed([row('long', { name: 'Beam', length: 1500, quantity: count })])
    expect(html).toContain(`<span class="checks-unplaced__count">${want}</span>`)
  })

  it('shows nothing when every unit is placed', () => {
    expect(listed([row('box', { quantity: 1 })])).toBe('')
  })
})
