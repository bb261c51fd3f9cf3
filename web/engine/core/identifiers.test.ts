import { describe, expect, it } from 'vitest'
import { find_unit_by_code, identifier_messages, parse_code_as, parse_external_code } from './identifiers'
import * as M from './messages'

const SSCC = '106141411234567897'
const WRONG = '106141411234567890'

describe('parse_external_code', () => {
  it.each([
    { name: 'bracketed AI 00 with a line feed', text: `(00)${SSCC}\n`, want: { status: 'valid', kind: 'sscc', value: SSCC } },
    { name: 'bare 18 digits', text: SSCC, want: { status: 'valid', kind: 'sscc', value: SSCC } },
    { name: '00 and 18 digits', text: `00${SSCC}`, want: { status: 'valid', kind: 'sscc', value: SSCC } },
    { name: 'a symbology prefix', text: `]C100${SSCC}`, want: { status: 'valid', kind: 'sscc', value: SSCC } },
    { name: 'digits with spaces around', text: ` ${SSCC} `, want: { status: 'valid', kind: 'sscc', value: SSCC } },
    { name: 'a wrong check digit', text: WRONG, want: { status: 'invalid', reason: M.SSCC_CHECK_DIGIT } },
    { name: '17 digits', text: SSCC.slice(1), want: { status: 'valid', kind: 'barcode', value: SSCC.slice(1) } },
    { name: 'AI 00 with 17 digits', text: `(00)${SSCC.slice(1)}`, want: { status: 'invalid', reason: M.SSCC_DIGITS } },
    { name: 'a symbology prefix with another AI', text: ']C101123', want: { status: 'invalid', reason: M.COMPOSITE_GS1_UNSUPPORTED } },
    { name: 'another bracketed AI', text: '(01)09501101530003', want: { status: 'invalid', reason: M.COMPOSITE_GS1_UNSUPPORTED } },
    { name: 'a DataMatrix GS1 prefix', text: ']d2anything', want: { status: 'invalid', reason: M.COMPOSITE_GS1_UNSUPPORTED } },
    { name: 'an EPC URN', text: 'URN:EPC:id:sscc:0614141.1234567890', want: { status: 'invalid', reason: M.COMPOSITE_GS1_UNSUPPORTED } },
    { name: 'a Digital Link', text: 'https://id.gs1.org/00/106141411234567897', want: { status: 'invalid', reason: M.COMPOSITE_GS1_UNSUPPORTED } },
    { name: 'a link with an 00 path segment', text: 'https://example.com/a/00%2F1', want: { status: 'invalid', reason: M.COMPOSITE_GS1_UNSUPPORTED } },
    { name: 'a loading QR link', text: 'https://stowra.app/plan?load=abc', want: { status: 'invalid', reason: M.LOADING_QR_NOT_ASSIGNABLE } },
    { name: 'an empty text', text: '', want: { status: 'invalid', reason: M.ENTER_EXTERNAL_CODE } },
    { name: 'a line break only', text: '\r\n', want: { status: 'invalid', reason: M.ENTER_EXTERNAL_CODE } },
    { name: 'a control character', text: 'AB\u0007C', want: { status: 'invalid', reason: M.EXTERNAL_CODE_UNSAFE } },
    { name: 'a lone surrogate', text: 'AB\uD800', want: { status: 'invalid', reason: M.EXTERNAL_CODE_UNSAFE } },
    { name: '301 characters', text: `(00)${'x'.repeat(297)}`, want: { status: 'invalid', reason: M.EXTERNAL_CODE_TOO_LONG } },
    { name: '257 characters', text: 'x'.repeat(257), want: { status: 'invalid', reason: M.EXTERNAL_CODE_TOO_LONG } },
    { name: 'a barcode with inner spaces', text: ' AB 12 ', want: { status: 'valid', kind: 'barcode', value: ' AB 12 ' } },
    { name: 'not a text', text: 42, want: { status: 'invalid', reason: M.ENTER_EXTERNAL_CODE } },
  ])('$name', ({ text, want }) => expect(parse_external_code(text)).toEqual(want))

  it('asks for a kind', () => {
    expect(parse_code_as('barcode', SSCC)).toEqual({ status: 'valid', kind: 'sscc', value: SSCC })
    expect(parse_code_as('sscc', 'ABC')).toEqual({ status: 'invalid', reason: M.SSCC_DIGITS })
  })
})

describe('identifier bindings', () => {
  const record = (bindings: unknown[]) => ({ version: 1, bindings })
  it.each([
    { name: 'a canonical SSCC', bindings: [{ unitId: 'a:1', kind: 'sscc', value: SSCC }], valid: true },
    { name: 'an SSCC stored with AI 00', bindings: [{ unitId: 'a:1', kind: 'sscc', value: `00${SSCC}` }], valid: false },
    { name: 'an SSCC stored as a barcode', bindings: [{ unitId: 'a:1', kind: 'barcode', value: SSCC }], valid: false },
    { name: 'two bindings of one unit', bindings: [{ unitId: 'a:1', kind: 'barcode', value: 'X' }, { unitId: 'a:1', kind: 'barcode', value: 'Y' }], valid: false },
    { name: 'a blank unit id', bindings: [{ unitId: ' ', kind: 'barcode', value: 'X' }], valid: false },
    { name: 'an unknown member', bindings: [{ unitId: 'a:1', kind: 'barcode', value: 'X', note: '' }], valid: false },
  ])('$name', ({ bindings, valid }) => expect(identifier_messages(record(bindings))).toEqual(valid ? [] : [M.INVALID_IDENTIFIER_BINDINGS]))

  it('finds units by code', () => {
    const bindings = { version: 1 as const, bindings: [{ unitId: 'a:1', kind: 'sscc' as const, value: SSCC }, { unitId: 'b:1', kind: 'barcode' as const, value: 'DUP' }, { unitId: 'b:2', kind: 'barcode' as const, value: 'DUP' }, { unitId: 'c:1', kind: 'barcode' as const, value: 'GONE' }] }
    const placements = [{ unitId: 'a:1' }, { unitId: 'b:1' }]
    expect(find_unit_by_code(`(00)${SSCC}`, bindings, placements)).toEqual({ status: 'found', unitId: 'a:1', identifier: { kind: 'sscc', value: SSCC } })
    expect(find_unit_by_code('DUP', bindings, placements)).toMatchObject({ status: 'ambiguous', unitIds: ['b:1', 'b:2'] })
    expect(find_unit_by_code('GONE', bindings, placements)).toMatchObject({ status: 'orphan', unitIds: ['c:1'] })
    expect(find_unit_by_code('NEW', bindings, placements)).toMatchObject({ status: 'not-found' })
    expect(find_unit_by_code('NEW', undefined, placements)).toMatchObject({ status: 'not-found' })
    expect(find_unit_by_code('', bindings, placements)).toEqual({ status: 'invalid', reason: M.ENTER_EXTERNAL_CODE })
    expect(find_unit_by_code('X', { version: 2 } as never, placements)).toEqual({ status: 'invalid', reason: M.INVALID_IDENTIFIER_BINDINGS })
  })
})
