import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { MAX_PATTERN_TEXT_LENGTH, ReverseIndex } from './reverseIndex'

const lookupIn = (english: Record<string, string>, ...others: Record<string, string>[]) =>
  new ReverseIndex(Object.keys(english), [english, ...others].map((d) => new Map(Object.entries(d))))

describe('ReverseIndex', () => {
  it('tries the pattern whose source key has the longer fixed part first', () => {
    // The shorter key comes first in dictionary order, so only the ordering can pick the longer one.
    const index = lookupIn({ '{p0} шт.': '{p0} pcs', 'Всего {p0} шт.': 'Total {p0} pcs' })
    expect(index.lookup('Total 5 pcs')).toEqual({ key: 'Всего {p0} шт.', parameters: { p0: '5' } })
    expect(index.lookup('Boxes 5 pcs')).toEqual({ key: '{p0} шт.', parameters: { p0: 'Boxes 5' } })
  })

  it('pattern-matches texts up to 2,000 characters and leaves longer ones alone', () => {
    const index = lookupIn({ 'Всего {p0} шт.': 'Total {p0} pcs' })
    const fill = (length: number) => 'x'.repeat(length - 'Total  pcs'.length)
    const atLimit = `Total ${fill(MAX_PATTERN_TEXT_LENGTH)} pcs`
    const overLimit = `Total ${fill(MAX_PATTERN_TEXT_LENGTH + 1)} pcs`
    expect(atLimit).toHaveLength(2000)
    expect(index.lookup(atLimit).key).toBe('Всего {p0} шт.')
    expect(index.lookup(overLimit)).toEqual({ key: overLimit, parameters: {} })
  })

  it('gives the first key entered for a text shared by two keys', () => {
    const index = lookupIn({ Закрыть: 'Close', Закрывать: 'Close' })
    expect(index.lookup('Close').key).toBe('Закрыть')
  })

  it('recognises keys, translations and filled texts of every dictionary', () => {
    const index = lookupIn({ 'Ряд {p0}': 'Row {p0}' }, { 'Ряд {p0}': 'Reihe {p0}' })
    expect(index.lookup('Ряд {p0}')).toEqual({ key: 'Ряд {p0}', parameters: {} })
    expect(index.lookup('Reihe {p0}')).toEqual({ key: 'Ряд {p0}', parameters: {} })
    expect(index.lookup('Ряд 7')).toEqual({ key: 'Ряд {p0}', parameters: { p0: '7' } })
    expect(index.lookup('Reihe 7\nb')).toEqual({ key: 'Ряд {p0}', parameters: { p0: '7\nb' } })
    expect(index.lookup('Zeile 7')).toEqual({ key: 'Zeile 7', parameters: {} })
  })

  it('requires a repeated placeholder to capture the same text each time', () => {
    const index = lookupIn({ '{p0} или {p0}?': '{p0} or {p0}?', '{p0} или {p1}': '{p0} or {p1}' })
    expect(index.lookup('a or a?')).toEqual({ key: '{p0} или {p0}?', parameters: { p0: 'a' } })
    expect(index.lookup('a or b?')).toEqual({ key: '{p0} или {p1}', parameters: { p0: 'a', p1: 'b?' } })
  })

  it('makes no pattern of a text with more than eight placeholders', () => {
    const nine = Array.from({ length: 9 }, (_, i) => `{p${i}}`).join('-')
    const index = lookupIn({ [nine]: nine })
    const text = '1-2-3-4-5-6-7-8-9'
    expect(index.lookup(text).key).toBe(text)
  })

  it('captures exactly what an anchored pattern with lazy captures captures', () => {
    const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
    const piece = fc.constantFrom('a', 'b', 'ab', ' ', '{p0}', '{p1}', '{p2}')
    fc.assert(
      fc.property(fc.array(piece, { minLength: 1, maxLength: 7 }), fc.stringMatching(/^[ab ]{0,12}$/), (pieces, text) => {
        const template = pieces.join('')
        const names: string[] = []
        const source = template.split(/(\{p[0-9]\})/).map((part) => {
          const name = /^\{(p[0-9])\}$/.exec(part)?.[1]
          if (!name) return escape(part)
          names.push(name)
          return '([\\s\\S]*?)'
        })
        fc.pre(names.length > 0 && template !== text)
        const m = new RegExp(`^${source.join('')}$`).exec(text)
        let want: Record<string, string> | undefined
        if (m) {
          want = {}
          for (const [i, name] of names.entries()) {
            const captured = m[i + 1] as string
            if (name in want && want[name] !== captured) {
              want = undefined
              break
            }
            want[name] = captured
          }
        }
        const got = lookupIn({ Ключ: template }).lookup(text)
        if (want) expect(got).toEqual({ key: 'Ключ', parameters: want })
        else expect(got.key).toBe(text)
      }),
      { numRuns: 3000 },
    )
  })
})
