import { describe, expect, it } from 'vitest'
import { scan_source_texts } from './sourceScan'

describe('scan_source_texts', () => {
  it('finds literal texts of the recognised calls and reports built ones', () => {
    const source = [
      "const a = t('Груз')",
      "const b = i18n.translate_current(`Ряд {p0}`, { p0: 1 })",
      "const c = translate(language, \"Закрыть\")",
      "const d = { reason: msg('Изменён груз') }",
      "const e = <span>{m.text('Длина, {p0}', { p0: n(x) })}</span>",
      "const f = t(`Ряд ${row}`)",
      "const g = t('Ряд ' + row)",
      "const h = t(label) // a variable is checked where its text was marked",
      "// t('В комментарии') is no call",
      "const i = response.json('не текст')",
      "const j = translate('Не второй аргумент')",
    ].join('\n')
    const found = scan_source_texts('fixture.tsx', source)
    expect(found.texts).toEqual([
      { text: 'Груз', line: 1 },
      { text: 'Ряд {p0}', line: 2 },
      { text: 'Закрыть', line: 3 },
      { text: 'Изменён груз', line: 4 },
      { text: 'Длина, {p0}', line: 5 },
    ])
    expect(found.dynamic.map((d) => d.line)).toEqual([6, 7])
  })
})
