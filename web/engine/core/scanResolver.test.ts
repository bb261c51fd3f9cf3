import { describe, expect, it } from 'vitest'
import { binding_warnings, units_with_code } from './identifierWarnings'
import type { ExternalIdentifierBindings } from './identifiers'
import * as M from './messages'
import { SCAN_AMBIGUOUS, SCAN_NOT_ASSIGNED, SCAN_ORPHAN, SCAN_WRONG_VERSION, resolve_scanned_code, type ScanContext } from './scanResolver'

const SSCC = '106141411234567897'
const ORIGIN = 'https://planner.example'
const identifiers: ExternalIdentifierBindings = {
  version: 1,
  bindings: [
    { unitId: 'a:1', kind: 'sscc', value: SSCC },
    { unitId: 'b:1', kind: 'barcode', value: 'DUP' },
    { unitId: 'b:2', kind: 'barcode', value: 'DUP' },
    { unitId: 'gone:1', kind: 'barcode', value: 'GONE' },
  ],
}
const local: ScanContext = {
  origin: ORIGIN,
  mode: 'local',
  projectId: 'p1',
  revisionId: 'r7',
  runId: null,
  placements: [{ unitId: 'a:1' }, { unitId: 'b:1' }, { unitId: 'b:2' }],
  identifiers,
}
const cloud: ScanContext = { ...local, mode: 'cloud', organizationId: 'org', runId: 'run1', revisionId: 'rev1' }
const link = (query: string, base = `${ORIGIN}/app/`) => `${base}?${query}`
const padded = (length: number) => {
  const start = link('load=p1&rev=r7&unit=a:1&pad=')
  return start + 'x'.repeat(length - start.length)
}
const found = (unitId: string, source: 'internal' | 'external') => ({ status: 'found', unitId, source })
const refused = (reason: string) => ({ status: 'invalid', reason })

describe('resolve_scanned_code', () => {
  it.each([
    { name: 'an SSCC bound to a placed unit', text: SSCC, context: local, want: found('a:1', 'external') },
    { name: 'the SSCC with AI 00 and a trailing CR LF', text: `(00)${SSCC}\r\n`, context: local, want: found('a:1', 'external') },
    { name: 'a code bound to two units', text: 'DUP', context: local, want: refused(SCAN_AMBIGUOUS) },
    { name: 'a code whose unit the plan left out', text: 'GONE', context: local, want: refused(SCAN_ORPHAN) },
    { name: 'a code bound to nothing', text: 'NEW', context: local, want: refused(SCAN_NOT_ASSIGNED) },
    { name: 'a code in a project without bindings', text: SSCC, context: { ...local, identifiers: undefined }, want: refused(SCAN_NOT_ASSIGNED) },
    { name: 'an SSCC with a wrong check digit', text: '106141411234567890', context: local, want: refused(M.SSCC_CHECK_DIGIT) },
    { name: '4,097 characters', text: 'x'.repeat(4097), context: local, want: refused(M.EXTERNAL_CODE_TOO_LONG) },
    { name: 'a format character', text: 'AB\u200bC', context: local, want: refused(M.EXTERNAL_CODE_UNSAFE) },
    { name: 'a lone surrogate', text: 'AB\udc00', context: local, want: refused(M.EXTERNAL_CODE_UNSAFE) },
    { name: 'a line separator', text: 'AB\u2028C', context: local, want: refused(M.EXTERNAL_CODE_UNSAFE) },
    { name: 'an empty text', text: '', context: local, want: refused(M.ENTER_EXTERNAL_CODE) },
  ])('$name', ({ text, context, want }) => expect(resolve_scanned_code(text, context)).toEqual(want))

  it.each([
    { name: 'a local link to a placed unit', text: link('load=p1&rev=r7&unit=b:2'), context: local, want: found('b:2', 'internal') },
    { name: 'a local link with a trailing line feed', text: `${link('load=p1&rev=r7&unit=b:2')}\n`, context: local, want: found('b:2', 'internal') },
    { name: 'a link of 4,096 characters and a line break', text: `${padded(4096)}\n`, context: local, want: found('a:1', 'internal') },
    { name: 'a link of 4,097 characters', text: padded(4097), context: local, want: refused(M.EXTERNAL_CODE_TOO_LONG) },
    { name: 'a local link on /app', text: link('load=p1&rev=r7&unit=a:1', `${ORIGIN}/app`), context: local, want: found('a:1', 'internal') },
    { name: 'a cloud link', text: link('cloudOrg=org&cloudRun=run1&cloudRevision=rev1&cloudUnit=a:1'), context: cloud, want: found('a:1', 'internal') },
    { name: 'a cloud link without a revision', text: link('cloudOrg=org&cloudRun=run1&cloudUnit=a:1'), context: cloud, want: found('a:1', 'internal') },
    { name: 'blanks around the link', text: ` ${link('load=p1&rev=r7&unit=a:1')} `, context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: "a link of the program's own custom-scheme origin", text: link('load=p1&rev=r7&unit=a:1', 'stowra://localhost/app/'), context: { ...local, origin: 'stowra://localhost' }, want: found('a:1', 'internal') },
    { name: 'a link of another custom-scheme host', text: link('load=p1&rev=r7&unit=a:1', 'stowra://elsewhere/app/'), context: { ...local, origin: 'stowra://localhost' }, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a foreign origin', text: link('load=p1&rev=r7&unit=a:1', 'https://evil.example/app/'), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'another path', text: link('load=p1&rev=r7&unit=a:1', `${ORIGIN}/apps/`), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a user name in the link', text: link('load=p1&rev=r7&unit=a:1', 'https://u:pw@planner.example/app/'), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'mixed cloud and local keys', text: link('load=p1&rev=r7&unit=a:1&cloudRun=run1'), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a repeated unit key', text: link('load=p1&rev=r7&unit=a:1&unit=b:1'), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'another project', text: link('load=p2&rev=r7&unit=a:1'), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'another revision', text: link('load=p1&rev=r6&unit=a:1'), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a run the local plan does not have', text: link('load=p1&rev=r7&run=x&unit=a:1'), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a unit not in the plan', text: link('load=p1&rev=r7&unit=gone:1'), context: local, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a local link in cloud mode', text: link('load=p1&rev=r7&unit=a:1'), context: cloud, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a cloud link of another organisation', text: link('cloudOrg=other&cloudRun=run1&cloudUnit=a:1'), context: cloud, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a cloud link of another revision', text: link('cloudOrg=org&cloudRun=run1&cloudRevision=rev0&cloudUnit=a:1'), context: cloud, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a cloud link while no run is shown', text: link('cloudOrg=org&cloudRun=run1&cloudUnit=a:1'), context: { ...cloud, runId: null }, want: refused(SCAN_WRONG_VERSION) },
    { name: 'a link without link keys is an external code', text: `${ORIGIN}/app/?x=1`, context: local, want: refused(SCAN_NOT_ASSIGNED) },
  ])('$name', ({ text, context, want }) => expect(resolve_scanned_code(text, context)).toEqual(want))
})

describe('binding warnings', () => {
  it('marks codes bound twice and bindings of units the plan does not place', () => {
    const warnings = binding_warnings(identifiers, local.placements)
    expect(Object.fromEntries(warnings)).toEqual({
      'a:1': { orphan: false, duplicate: false },
      'b:1': { orphan: false, duplicate: true },
      'b:2': { orphan: false, duplicate: true },
      'gone:1': { orphan: true, duplicate: false },
    })
  })

  it('tells a barcode from an SSCC of the same digits', () => {
    const record: ExternalIdentifierBindings = { version: 1, bindings: [{ unitId: 'a:1', kind: 'sscc', value: SSCC }, { unitId: 'a:2', kind: 'barcode', value: SSCC }] }
    expect(binding_warnings(record, [{ unitId: 'a:1' }, { unitId: 'a:2' }]).get('a:1')!.duplicate).toBe(false)
  })

  it.each([
    { name: 'other units with the code', code: { kind: 'barcode' as const, value: 'DUP' }, unit: 'a:1', want: ['b:1', 'b:2'] },
    { name: 'not the unit being edited', code: { kind: 'barcode' as const, value: 'DUP' }, unit: 'b:1', want: ['b:2'] },
    { name: 'a fresh code', code: { kind: 'barcode' as const, value: 'NEW' }, unit: 'a:1', want: [] },
  ])('$name', ({ code, unit, want }) => expect(units_with_code(identifiers, code, unit)).toEqual(want))
})
