import { describe, expect, it } from 'vitest'
import { drawable_text, keep_left_to_right, LRM, one_line } from './drawableText'

// A font of Latin and general punctuation only, with the box.
const latin = (code: number) => code < 0x0250 || (code >= 0x2000 && code <= 0x206f && code !== 0x2007) || code === 0x25a1
const noBox = (code: number) => code < 0x0250

describe('drawable_text', () => {
  it.each([
    ['a tab is a space', 'Item\tTab', 'Item Tab', []],
    ['information separators are spaces', 'a\u001Fb', 'a b', []],
    ['other control characters are dropped', 'Ct\u0001rl\u0007\u007F\u009B', 'Ctrl', []],
    ['bidi overrides, embeddings, isolates and marks are dropped', '\u202Eabc\u202C \u2067x\u2069\u200E\u200F\u061C', 'abc x', []],
    ['zero-width characters, the soft hyphen and the byte order mark are dropped', 'a\u200Bb\u200Dc\u00ADd\uFEFFe\uFE0F', 'abcde', []],
    ['a space the font lacks is a plain space', 'a\u2007b\u3000c', 'a b c', []],
    ['a letter the font lacks is the box, named once', 'to دبي د', 'to □□□ □', ['د', 'ب', 'ي']],
    ['an emoji is the box: nothing outside the BMP is drawn', 'box 😀 😀', 'box □ □', ['😀']],
    ['half of a cut pair is the box but not named', 'cut \uD83D', 'cut □', []],
  ])('%s', (_, text, drawn, missing) => {
    expect(drawable_text(text, latin)).toEqual({ text: drawn, missing })
  })

  it('keeps line breaks of every kind as "\\n" where lines are split, else gives a space', () => {
    expect(drawable_text('a\r\nb\rc\u2028d\ne', latin, 'keep').text).toBe('a\nb\nc\nd\ne')
    expect(drawable_text('a\r\nb\rc\u2028d\ne', latin).text).toBe('a b c d e')
  })

  it('uses "?" where the font has no box either', () => {
    expect(drawable_text('دبي', noBox)).toEqual({ text: '???', missing: ['د', 'ب', 'ي'] })
  })

  it('gives the same text when cleaned twice', () => {
    const once = drawable_text('Tab\tدبي 😀\u202E\u0001', latin).text
    expect(drawable_text(once, latin).text).toBe(once)
  })
})

describe('one_line', () => {
  it.each([
    ['LF', 'Pump\nunit'],
    ['CR', 'Pump\runit'],
    ['CR LF, one gap', 'Pump\r\nunit'],
    ['the line separator', 'Pump\u2028unit'],
    ['the paragraph separator', 'Pump\u2029unit'],
    ['the next line', 'Pump\u0085unit'],
    ['the vertical tab', 'Pump\u000Bunit'],
    ['the form feed', 'Pump\u000Cunit'],
  ])('%s reads as a gap, as a tab does', (_, name) => {
    expect(one_line(name)).toBe('Pump unit')
    expect(drawable_text(one_line(name), latin, 'keep').text).toBe(drawable_text('Pump\tunit', latin, 'keep').text)
  })

  it('leaves a name without a line break as it is', () => expect(one_line('Pump\tunit · 2')).toBe('Pump\tunit · 2'))
})

describe('keep_left_to_right', () => {
  it.each([
    ['a right-to-left name before left-to-right words ends there', 'Item 4 · صناديق — 2 pcs', `Item 4 · صناديق${LRM} — 2 pcs`],
    ['figures inside right-to-left text stay with it', 'مستودع 5 دبي', 'مستودع 5 دبي'],
    ['figures after right-to-left text at the end stay with it', 'شارع الملك 5', 'شارع الملك 5'],
    ['left-to-right text is left alone', 'Riga → Dubai', 'Riga → Dubai'],
  ])('%s', (_, text, ordered) => {
    expect(keep_left_to_right(text)).toBe(ordered)
  })
})
