import { describe, expect, it } from 'vitest'
import { i18n, type LanguageCode } from '../../engine/i18n'
import { project, row } from '../../tests/planner/fixtures'
import { report_digits, report_units } from './reportUnits'
import { INSTRUCTIONS, PALLETS, PLAN } from './reportTexts'

const imperial = project([row('a')], { unitSystem: 'imperial' })

describe('report_units in an imperial project', () => {
  it.each([
    ['en', 'Coordinates are in inches:', 'Coordinates in inches:', 'Carton coordinates in inches:'],
    ['de', 'Koordinaten in Zoll:', 'Koordinaten in Zoll:', 'Kartonkoordinaten in Zoll:'],
    ['fr', 'Coordonnées en pouces :', 'Coordonnées en pouces :', 'Coordonnées des cartons en pouces :'],
    ['zh-CN', '坐标单位为英寸：', '坐标单位为英寸：', '纸箱坐标（英寸）：'],
    ['ru', 'Координаты в дюймах:', 'Координаты в дюймах:', 'Координаты коробок в дюймах:'],
  ] as [LanguageCode, string, string, string][])('names the coordinates\' unit in words in %s', async (language, instructions, plan, pallets) => {
    await i18n.load_dictionary(language)
    const u = report_units(imperial, language)
    expect(u.text(INSTRUCTIONS.coordinates).startsWith(instructions)).toBe(true)
    expect(u.text(PLAN.orderNote).startsWith(plan)).toBe(true)
    expect(u.text(PALLETS.coordinates, { p0: '5.67' })).toMatch(new RegExp(`^${pallets.replace(/[()]/g, '\\$&')}.* 5\\.67 ${u.label('length')}[.。]$`))
  })

  it('keeps the metric wording for a metric project', () => {
    expect(report_units(project([row('a')]), 'en').text(PLAN.orderNote)).toMatch(/^Coordinates in cm:/)
  })
})

describe('report figures', () => {
  it.each([
    ['an imperial volume has two decimals', 'volume', 'imperial', 3, 2],
    ['a metric volume keeps its three', 'volume', 'metric', 3, 3],
    ['an imperial length keeps what it asks for', 'length', 'imperial', 1, 1],
    ['an imperial mass keeps what it asks for', 'mass', 'imperial', 2, 2],
  ] as const)('%s', (_, quantity, system, asked, digits) => expect(report_digits(quantity, system, asked)).toBe(digits))

  it.each([
    ['imperial', '173.56'],
    ['metric', '4.915'],
  ] as const)('%s: a volume of 4.9148 m³ reads %s', (system, text) => {
    expect(report_units(project([row('a')], { unitSystem: system }), 'en').num(4.9148, 'volume', 3, true)).toBe(text)
  })
})
