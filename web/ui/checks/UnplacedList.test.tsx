import { renderToStaticMarkup } from 'react-dom/server'
import { describe, expect, it } from 'vitest'
import { find_preset } from '../../engine/core/catalogue'
import { translate } from '../../engine/i18n'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { project, row } from '../../tests/planner/fixtures'
import type { Formats } from '../kit/measurements'
import { UnplacedList } from './UnplacedList'
import { unplaced_groups } from './view'

const en: Formats = { tr: (text, params) => translate('en', text, params), locale: 'en' }
const truck = { ...find_preset('truck')!.equipment, count: 1 }

function listed(cargo: Parameters<typeof project>[0]): string {
  const p = project(cargo, { equipment: truck })
  const groups = unplaced_groups(en, p, solve_plan(p))
  return renderToStaticMarkup(<UnplacedList f={en} groups={groups} onOpenCargo={() => {}} onFindTransport={() => {}} findDisabled={false} />)
}

describe('the unplaced list', () => {
  it('names a full floor beside the stored reason and offers other transport', () => {
    const html = listed([row('pal', { name: 'Europallet', length: 120, width: 80, height: 150, weight: 400, quantity: 46, floorOnly: true, stackable: false })])
    expect(html).toContain('Europallet')
    expect(html).toContain('No location found considering support, orientation, gaps, delivery method, and weight limit.')
    expect(html).toContain('Floor full: no transport unit has floor space left for this “Floor only” cargo.')
    expect(html).toContain('Compare other options in “Find transport”.')
    expect(html).toMatch(/<button[^>]*>Find transport<\/button>/)
  })

  it('shows the stored reason alone, and no way to other transport, when the plan shows no cause', () => {
    const html = listed([row('long', { name: 'Beam', length: 1500, quantity: 2 })])
    expect(html).toContain('Does not fit vehicle or door dimensions')
    expect(html).not.toContain('Find transport')
  })
})
