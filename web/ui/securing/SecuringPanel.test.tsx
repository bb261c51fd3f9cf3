import { renderToStaticMarkup } from 'react-dom/server'
import { describe, expect, it } from 'vitest'
import { new_securing_case, new_securing_cases } from '../../engine/core/securingRecord'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { SecuringPanel } from './SecuringPanel'

const SACKS_ID = 'd7a83ef2-c559-4317-b343-08ab21b61770'
const sacks = row(SACKS_ID, { name: 'Sacks', quantity: 4 })
const job = project([sacks])
const plan = planOf(job, [at(sacks, 1, 0, 0, 0, 1)])
const NOT_FOUND = 'The cargo unit was not found in the current layout.'

function caseLine(unitId: string): string | undefined {
  const withCase = { ...job, securing: { ...new_securing_cases(), cases: [new_securing_case(unitId)] } }
  const html = renderToStaticMarkup(
    <SecuringPanel
      project={withCase}
      plan={plan}
      container={0}
      selectedUnitId={null}
      present={{ expectedKey: 'k', projectId: job.id, epoch: 0 }}
      editable
      busy={false}
      onSave={async () => true}
    />,
  )
  return html.match(/<li class="securing-item">.*?<p class="securing-line">(.*?)<\/p>/)?.[1]
}

describe('the securing case names its unit', () => {
  it.each([
    { why: 'a placed unit by row, instance and vehicle', unitId: `${SACKS_ID}:1`, want: 'Sacks · #1 · Vehicle 1' },
    { why: 'a unit the recalculated plan left out by row and instance', unitId: `${SACKS_ID}:3`, want: `Sacks · #3 · ${NOT_FOUND}` },
    { why: 'an instance the row no longer has by row and instance', unitId: `${SACKS_ID}:7`, want: `Sacks · #7 · ${NOT_FOUND}` },
    { why: 'a unit whose row is gone by its id alone', unitId: 'a1b2c3:2', want: `a1b2c3:2 · ${NOT_FOUND}` },
    { why: 'an id that names no instance as it stands', unitId: `${SACKS_ID}:x`, want: `${SACKS_ID}:x · ${NOT_FOUND}` },
  ])('$why', ({ unitId, want }) => expect(caseLine(unitId)).toBe(want))
})
