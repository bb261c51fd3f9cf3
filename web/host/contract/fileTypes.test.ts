import { describe, expect, it } from 'vitest'
import { normaliseMediaType } from './fileTypes'

describe('normaliseMediaType', () => {
  it.each([
    { text: 'APPLICATION/PDF; charset=binary', want: 'application/pdf', why: 'capitals and a parameter' },
    { text: '  text/csv ', want: 'text/csv', why: 'surrounding blanks' },
    { text: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', want: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', why: 'the workbook type' },
    { text: 'application/json;', want: 'application/json', why: 'an empty parameter list' },
    { text: 'text/plain', want: null, why: 'plain text is not exportable' },
    { text: 'application/pdfx', want: null, why: 'a longer type' },
    { text: '', want: null, why: 'empty' },
  ])('$text: $why', ({ text, want }) => {
    expect(normaliseMediaType(text)).toBe(want)
  })
})
