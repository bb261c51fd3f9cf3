import { renderToStaticMarkup } from 'react-dom/server'
import { describe, expect, it } from 'vitest'
import { t } from '../../engine/i18n'
import { project, row } from '../../tests/planner/fixtures'
import { FleetOptionsForm } from './FleetOptionsForm'
import type { FleetForm } from './fleetForm'
import { FLEET } from './fleetTexts'

const names = { name: (body: { name: string }) => body.name, figures: () => '' }
const form = (maxVehicles: string): FleetForm => ({ presetIds: ['40hc'], maxVehicles, objective: 'units', currency: 'EUR', rateDate: '2026-12-15', rates: {} })

function rendered(maxVehicles: string): string {
  return renderToStaticMarkup(<FleetOptionsForm project={project([row('a')])} form={form(maxVehicles)} rows={[]} issues={[]} names={names} disabled={false} onChange={() => {}} />)
}

describe('the vehicle limit of the fleet options', () => {
  it.each(['40', '0', '2.5', ''])('says which numbers are allowed for "%s", tied to the field', (text) => {
    const html = rendered(text)
    const id = /aria-invalid="true" aria-describedby="([^"]+)"/.exec(html)?.[1]
    expect(html).toContain(`id="${id}" class="field__error">${t(FLEET.maxUnitsRange, { p0: 10 })}<`)
  })

  it('says nothing for a limit within range', () => {
    const html = rendered('10')
    expect(html).not.toContain(t(FLEET.maxUnitsRange, { p0: 10 }))
    expect(html).toContain('aria-invalid="false"')
  })
})
