import { describe, expect, it } from 'vitest'
import { translate } from '../../engine/i18n'
import { IDLE_EXPORTS, type ExportsState } from '../../session/exports/exportsSlice'
import { report_status } from './reportStatus'

describe('report_status', () => {
  it.each([
    { why: 'nothing while no report is made', exports: {}, want: null },
    { why: 'the loading plan from the first moment', exports: { making: 'loadingPlan' }, want: 'Preparing the loading plan…' },
    { why: 'the instructions before their first stage', exports: { making: 'instructions' }, want: 'Preparing the loading instructions…' },
    { why: 'the instructions with their stage', exports: { making: 'instructions', progress: { completed: 3, total: 12 } }, want: 'Preparing the loading instructions: 3 of 12 stages done' },
    { why: 'the pallet labels', exports: { making: 'palletLabels' }, want: 'Preparing the pallet labels…' },
    { why: 'the file name its save dialog is for', exports: { making: 'instructions', progress: { completed: 12, total: 12 }, saving: 'PO-7-loading-instructions.pdf' }, want: 'Saving “PO-7-loading-instructions.pdf”…' },
  ] as { why: string; exports: Partial<ExportsState>; want: string | null }[])('$why', ({ exports, want }) => {
    const status = report_status({ ...IDLE_EXPORTS, ...exports })
    expect(status === null ? null : translate('en', status.text, status.params)).toBe(want)
  })
})
