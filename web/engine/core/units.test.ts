import { afterEach, describe, expect, it } from 'vitest'
import { i18n } from '../i18n'
import {
  field_precision,
  format_for_input,
  format_measure,
  from_display,
  input_step,
  measurement_text,
  parse_measure,
  to_display,
  unit_label,
  type Quantity,
} from './units'

afterEach(() => i18n.set_language('en', false, false))

describe('conversions', () => {
  it('shows 100 cm as 39.37 in and stores a typed 39.37 in as 99.9998 cm', () => {
    expect(format_measure(100, 'length', 'imperial')).toBe('39.37 in')
    expect(parse_measure('39.37', 'length', 'imperial')).toBe(99.9998)
  })

  it.each([
    { quantity: 'length', metric: 2.54, imperial: 1 },
    { quantity: 'mass', metric: 0.45359237, imperial: 1 },
    { quantity: 'area', metric: 6.4516, imperial: 1 },
    { quantity: 'volume', metric: 0.028316846592, imperial: 1 },
    { quantity: 'pressure', metric: 4.88242763638305, imperial: 1 },
    { quantity: 'floorArea', metric: 0.09290304, imperial: 1 },
    { quantity: 'force', metric: 0.44482216152605, imperial: 1 },
  ] as const)('one imperial unit of $quantity is $metric metric units', ({ quantity, metric, imperial }) => {
    expect(to_display(metric, quantity, 'imperial')).toBeCloseTo(imperial, 12)
    expect(from_display(imperial, quantity, 'imperial')).toBeCloseTo(metric, 13)
  })

  it('passes null and absent values through and leaves metric values alone', () => {
    expect(to_display(null, 'mass', 'imperial')).toBeNull()
    expect(from_display(undefined, 'mass', 'imperial')).toBeUndefined()
    expect(from_display(0.1 + 0.2, 'length', 'metric')).toBe(0.1 + 0.2)
    expect(from_display(Number.MAX_VALUE, 'length', 'imperial')).toBe(Infinity)
  })

  it.each([
    { quantity: 'length', metric: 1, imperial: 0.1 },
    { quantity: 'mass', metric: 0.1, imperial: 0.1 },
    { quantity: 'area', metric: 0.1, imperial: 0.01 },
    { quantity: 'volume', metric: 0.001, imperial: 0.01 },
    { quantity: 'pressure', metric: 0.1, imperial: 0.1 },
    { quantity: 'floorArea', metric: 0.01, imperial: 0.01 },
    { quantity: 'force', metric: 0.1, imperial: 0.1 },
  ] as const)('steps $quantity by $metric (metric) or $imperial (imperial)', ({ quantity, metric, imperial }) => {
    expect(input_step(quantity, 'metric')).toBe(metric)
    expect(input_step(quantity, 'imperial')).toBe(imperial)
  })
})

describe('format_measure', () => {
  it.each([
    { name: 'volume keeps three decimals', value: 0.004, quantity: 'volume', want: '0.004 m³' },
    { name: 'a value below half the last digit keeps two significant digits', value: 0.0004, quantity: 'volume', want: '0.0004 m³' },
    { name: 'a tiny value rounds to two significant digits', value: 0.000123456, quantity: 'volume', want: '0.00012 m³' },
    { name: 'length keeps one decimal, grouped', value: 12345.67, quantity: 'length', want: '12,345.7 cm' },
    { name: 'floor area keeps two decimals', value: 13.6789, quantity: 'floorArea', want: '13.68 m²' },
    { name: 'a tiny negative value keeps its sign', value: -0.04, quantity: 'length', want: '-0.04 cm' },
    { name: 'minus zero is zero', value: -0, quantity: 'mass', want: '0 kg' },
    { name: 'no value is a dash', value: null, quantity: 'mass', want: '—' },
    { name: 'an infinite value is a dash', value: Infinity, quantity: 'mass', want: '—' },
  ] as const)('$name', ({ value, quantity, want }) => expect(format_measure(value, quantity)).toBe(want))

  it('takes the locale, fraction digits, grouping and unit options', () => {
    expect(format_measure(1234.5, 'mass', 'metric', { locale: 'de', maximumFractionDigits: 2, minimumFractionDigits: 2, withUnit: false })).toBe('1.234,50')
    expect(format_measure(1234.5, 'mass', 'metric', { locale: 'de', minimumFractionDigits: 2, withUnit: false })).toBe('1.234,5')
    expect(format_measure(1234.5, 'mass', 'metric', { locale: 'de', useGrouping: false, withUnit: false })).toBe('1234,5')
    expect(format_measure(2.5, 'mass', 'metric', { maximumFractionDigits: 0, withUnit: false })).toBe('3')
  })

  it('formats numbers for all twelve interface languages', () => {
    const locales = ['en', 'ru', 'zh-CN', 'es', 'de', 'pl', 'uk', 'ro', 'lt', 'nb', 'nl', 'fr']
    const texts = locales.map((locale) => format_measure(-1234.5, 'length', 'metric', { locale, withUnit: false }))
    expect(texts.every((t) => /^[-\u2212]1\D?234[.,]5$/.test(t.replace(/[\s\u00a0\u202f]/g, ' ').replace(' ', '')))).toBe(true)
  })

  it('writes the unit label in the current language', async () => {
    await i18n.set_language('zh-CN', false, false)
    expect(format_measure(100, 'length', 'imperial')).toBe('39.37 英寸')
  })
})

describe('format_for_input', () => {
  it.each([
    { name: 'metric is the plain unrounded number', value: 0.1 + 0.2, system: 'metric', options: {}, want: '0.30000000000000004' },
    { name: 'imperial rounds to six decimals', value: 100, system: 'imperial', options: {}, want: '39.370079' },
    { name: 'precision is clamped to twelve', value: 100, system: 'imperial', options: { precision: 40 }, want: '39.370078740157' },
    { name: 'a small value does not round to 0', value: 0.000001, system: 'imperial', options: {}, want: String(0.000001 / 2.54) },
    { name: 'a value at the minimum does not round below it', value: 0.1, system: 'imperial', options: { min: 0.1 }, want: String(0.1 / 2.54) },
    { name: 'a value at the maximum does not round above it', value: 1.2675, system: 'imperial', options: { max: 1.2675, precision: 2 }, want: String(1.2675 / 2.54) },
    { name: 'a value below the minimum is rounded as usual', value: 0.05, system: 'imperial', options: { min: 0.1, precision: 2 }, want: '0.02' },
    { name: 'minus zero is 0', value: -0, system: 'imperial', options: {}, want: '0' },
    { name: 'no value is empty', value: null, system: 'imperial', options: {}, want: '' },
    { name: 'an infinite value is empty', value: -Infinity, system: 'metric', options: {}, want: '' },
  ] as const)('$name', ({ value, system, options, want }) => expect(format_for_input(value, 'length', system, options)).toBe(want))
})

describe('imperial fields read as the figures beside them', () => {
  it.each([
    { name: 'a 420 cm body length', value: 420, quantity: 'length', field: '165.35', figure: '165.35' },
    { name: 'a 1,000 kg payload', value: 1000, quantity: 'mass', field: '2204.62', figure: '2,204.62' },
    { name: 'the 120 cm default row length', value: 120, quantity: 'length', field: '47.24', figure: '47.24' },
    { name: 'a 7,000 kg axle limit', value: 7000, quantity: 'mass', field: '15432.36', figure: '15,432.36' },
    { name: 'a 0.1 cm minimum keeps its size', value: 0.1, quantity: 'length', field: '0.04', figure: '0.04' },
    { name: 'a bearing area of 100 cm²', value: 100, quantity: 'area', field: '15.5', figure: '15.5' },
    { name: 'a volume of 1 m³', value: 1, quantity: 'volume', field: '35.315', figure: '35.315' },
  ] as const)('$name: field $field, figure $figure', ({ value, quantity, field, figure }) => {
    expect(format_for_input(value, quantity, 'imperial', { precision: field_precision(quantity), min: 0.1 })).toBe(field)
    expect(format_measure(value, quantity, 'imperial', { withUnit: false })).toBe(figure)
  })

  it('a typed two-decimal value is stored as typed, converted', () => {
    expect(parse_measure('165.35', 'length', 'imperial')).toBe(419.989)
  })
})

describe('parse_measure', () => {
  it.each([
    { text: '1,5', want: 1.5 },
    { text: ' 1.5 ', want: 1.5 },
    { text: '-.5', want: -0.5 },
    { text: ',25', want: 0.25 },
    { text: '+2e3', want: 2000 },
    { text: '1,5e-1', want: 0.15 },
    { text: '', want: null },
    { text: '   ', want: null },
    { text: '1,5,3', want: undefined },
    { text: '1.5,3', want: undefined },
    { text: '12cm', want: undefined },
    { text: 'abc', want: undefined },
    { text: '1.', want: undefined },
    { text: '1 000', want: undefined },
    { text: 'Infinity', want: undefined },
    { text: '1e999', want: undefined },
    { text: '0x10', want: undefined },
  ])('"$text" → $want', ({ text, want }) => expect(parse_measure(text, 'mass', 'metric')).toBe(want))

  it('converts imperial input and refuses a result that overflows', () => {
    expect(parse_measure('1', 'mass', 'imperial')).toBe(0.45359237)
    expect(parse_measure('1e308', 'pressure', 'imperial')).toBeUndefined()
  })
})

describe('measurement_text', () => {
  it('rewrites unit words before filling the parameters and leaves words that only contain them', () => {
    expect(measurement_text('см', undefined, 'imperial')).toBe('in')
    // The parameter holds "cm" too, but parameters are filled after the rewrite.
    expect(measurement_text('Length {p0} cm', { p0: '5 cm' }, 'imperial')).toBe('Length 5 cm in')
  })

  it.each([
    { name: 'a unit word is rewritten', text: 'Width (cm): {p0}', want: 'Width (in): 3' },
    { name: 'a word containing the letters is left alone', text: 'cmd and acme cm', want: 'cmd and acme in' },
    { name: 'the longest label wins', text: 'kg/m² and m² and m³ and kg', want: 'lb/ft² and ft² and ft³ and lb' },
    { name: 'digits are no letters', text: '{p0}cm²', want: '3in²' },
  ])('English: $name', ({ text, want }) => expect(measurement_text(text, { p0: 3 }, 'imperial')).toBe(want))

  it('keeps metric texts as translated and filled', () => {
    expect(measurement_text('Width (cm): {p0}', { p0: 3 }, 'metric')).toBe('Width (cm): 3')
  })

  it('rewrites Han labels inside words and other labels only where they stand alone', async () => {
    await i18n.set_language('zh-CN', false, false)
    expect(measurement_text('平方厘米和厘米的长度', undefined, 'imperial')).toBe('平方英寸和英寸的长度')
    await i18n.set_language('ru', false, false)
    expect(measurement_text('Площадь, м²; смесь см', undefined, 'imperial')).toBe('Площадь, фут²; смесь дюйм')
  })

  it('uses the labels of the dictionary', () => {
    const quantities: Quantity[] = ['length', 'mass', 'area', 'volume', 'pressure', 'floorArea', 'force']
    expect(quantities.map((q) => i18n.translate('en', unit_label(q)))).toEqual(['cm', 'kg', 'cm²', 'm³', 'kg/m²', 'm²', 'daN'])
    expect(quantities.map((q) => i18n.translate('en', unit_label(q, 'imperial')))).toEqual(['in', 'lb', 'in²', 'ft³', 'lb/ft²', 'ft²', 'lbf'])
  })
})
