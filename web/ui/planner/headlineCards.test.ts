import { describe, expect, it } from 'vitest'
import { measurement_text } from '../../engine/core/units'
import { i18n } from '../../engine/i18n'
import type { Formats } from '../kit/measurements'
import { body, project, row } from '../../tests/planner/fixtures'
import { boxes, en, full, imperial, job } from '../../tests/planner/plannerPage'
import { headline_figures } from './headlineCards'
import { project_figures } from './projectFigures'

describe('headline_figures', () => {
  it('shows four cards, the fill only with a current plan', () => {
    const cards = headline_figures(en, job, full, project_figures(job, full))
    expect(cards.map((c) => [c.label, c.value, c.unit])).toEqual([
      ['Cargo units', '3', 'places'],
      ['Cargo volume', '0.60', 'm³'],
      ['Transport', '01', 'pc.'],
      ['Volume fill', '1.7', '%'],
    ])
    expect(cards[0]!.detail).toBe('2 items in the list')
    expect(cards[3]!.detail).toBe('3 of 3 places placed')
    const none = headline_figures(en, job, undefined, project_figures(job, undefined))[3]!
    expect([none.value, none.detail, none.progress]).toEqual(['—', 'Will appear after calculation', undefined])
  })

  it('gives the volume and the total weight of an imperial project in its own units', () => {
    const weighed = project([boxes], { unitSystem: 'imperial' })
    const volume = headline_figures(imperial, weighed, undefined, project_figures(weighed, undefined))[1]!
    expect([volume.value, volume.unit, volume.detail]).toEqual(['14.13', 'ft³', 'Total weight 54.0 lb'])
  })

  it.each([
    { system: 'metric', want: '总重量 24.5 千克' },
    { system: 'imperial', want: '总重量 54.0 磅' },
  ] as const)('writes the Chinese total weight of a $system project with the unit word of its labels', async ({ system, want }) => {
    await i18n.set_language('zh-CN', false, false)
    try {
      const zh: Formats = { tr: (text, params) => measurement_text(text, params, system), locale: 'zh-CN', system }
      const weighed = project([boxes], { unitSystem: system })
      expect(headline_figures(zh, weighed, undefined, project_figures(weighed, undefined))[1]!.detail).toBe(want)
    } finally {
      await i18n.set_language('en', false, false)
    }
  })

  it('words the cards for one unit in one row in the singular', () => {
    const one = project([row('a', { quantity: 1, weight: null })])
    const [units, volume] = headline_figures(en, one, undefined, project_figures(one, undefined))
    expect([units!.unit, units!.detail, volume!.detail]).toEqual(['place', '1 item in the list', 'Weight not set: 1 place'])
  })

  it('numbers per-container bodies by preset', () => {
    const p = project([boxes], { equipment: body({ count: 2 }), containers: [body({ preset: '40hc' }), body({ preset: '20dv' })] })
    const transport = headline_figures(en, p, undefined, project_figures(p, undefined))[2]!
    expect([transport.value, transport.unit, transport.detail]).toEqual(['02', 'pcs.', '1: 40HC · 2: 20DV'])
  })
})
