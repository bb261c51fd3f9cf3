import { describe, expect, it } from 'vitest'
import { planOf, project, row } from '../../tests/planner/fixtures'
import { fill_placeholders } from '../../engine/i18n'
import { run_file_export, run_report_export, type ExportContext, type ReportKind, type ReportRenderer, type ReportRequest } from './reportExports'

const job = project([row('a')], { documentLanguage: 'de' })
const plan = planOf(job, [])

function ports(render: ReportRenderer | null | (() => never)) {
  const log: string[] = []
  const requests: ReportRequest[] = []
  return {
    log,
    requests,
    ports: {
      loadReport: async (kind: ReportKind) => {
        log.push(`load ${kind}`)
        if (render === null) return null
        return async (request: ReportRequest) => {
          requests.push(request)
          request.onProgress?.({ completed: 3, total: 12 })
          return (render as ReportRenderer)(request)
        }
      },
      notify: (text: string, params?: Record<string, string | number>) => log.push(`notice ${fill_placeholders(text, params)}`),
      usage: (name: string) => log.push(`event ${name}`),
      pdfSucceeded: () => log.push('tracker pdf'),
      setExporting: (running: boolean) => log.push(`exporting ${running}`),
      setProgress: (p: { completed: number; total: number } | null) => log.push(p ? `progress ${p.completed}/${p.total}` : 'progress none'),
    },
  }
}

const context = (overrides: Partial<ExportContext> = {}): ExportContext => ({
  project: job,
  currentPlan: plan,
  uiLanguage: 'en',
  branding: { company: 'ACME' },
  exporting: false,
  languageSaving: false,
  plannerBusy: false,
  ...overrides,
})

describe('run_report_export', () => {
  it('exports the loading plan in the document language and reports the download', async () => {
    const p = ports(async () => ({ status: 'ok', delivery: 'download' }))
    expect(await run_report_export('loadingPlan', context(), p.ports)).toBe('ok')
    expect(p.requests[0]).toMatchObject({ language: 'de', plan, options: { branding: { company: 'ACME' } } })
    expect(p.requests[0]!.onProgress).toBeUndefined()
    expect(p.log).toEqual(['exporting true', 'load loadingPlan', 'notice PDF-отчёт скачан', 'event pdf_exported', 'tracker pdf', 'progress none', 'exporting false'])
  })

  it('reports the instructions progress and a durable save', async () => {
    const p = ports(async () => ({ status: 'ok', delivery: 'durable' }))
    expect(await run_report_export('instructions', context(), p.ports)).toBe('ok')
    expect(p.log).toEqual(['exporting true', 'load instructions', 'progress 3/12', 'notice PDF сохранён.', 'event instruction_exported', 'tracker pdf', 'progress none', 'exporting false'])
  })

  it.each([
    { name: 'no current plan', kind: 'loadingPlan' as const, c: context({ currentPlan: undefined }) },
    { name: 'another export runs', kind: 'instructions' as const, c: context({ exporting: true }) },
    { name: 'a language save runs', kind: 'palletLabels' as const, c: context({ languageSaving: true }) },
    { name: 'a calculation runs', kind: 'instructions' as const, c: context({ plannerBusy: true }) },
  ])('refuses: $name', async ({ kind, c }) => {
    const p = ports(async () => ({ status: 'ok', delivery: 'durable' }))
    expect(await run_report_export(kind, c, p.ports)).toBe('refused')
    expect(p.log).toEqual([])
  })

  it('exports pallet labels for a stale plan, without the plan and without a milestone', async () => {
    const p = ports(async () => ({ status: 'ok', delivery: 'download' }))
    expect(await run_report_export('palletLabels', context({ currentPlan: undefined }), p.ports)).toBe('ok')
    expect(p.requests[0]!.plan).toBeUndefined()
    expect(p.log.filter((l) => l.startsWith('notice') || l.startsWith('event') || l.startsWith('tracker'))).toEqual(['notice Паллетные ярлыки скачаны'])
  })

  it.each([
    { name: 'the module is not available', render: null, want: 'notice Не удалось создать PDF' },
    { name: 'it answers nothing usable', render: async () => undefined, want: 'notice Не удалось создать PDF' },
    { name: 'it throws without a message', render: async () => { throw new Error('') }, want: 'notice Не удалось создать PDF' },
    { name: 'it throws with a message', render: async () => { throw new Error('Font missing') }, want: 'notice Font missing' },
    { name: 'the host refuses the file', render: async () => ({ status: 'error', code: 'disk_full' }), want: 'notice Недостаточно места на диске. Файл не изменён.' },
  ])('fails without claiming success: $name', async ({ render, want }) => {
    const p = ports(render as ReportRenderer | null)
    expect(await run_report_export('loadingPlan', context(), p.ports)).toBe('failed')
    expect(p.log.filter((l) => l.startsWith('notice') || l.startsWith('event') || l.startsWith('tracker'))).toEqual([want])
    expect(p.log.at(-1)).toBe('exporting false')
  })

  it.each([
    { delivery: 'durable' as const, undrawn: ['😀', 'न'], want: 'notice PDF сохранён. Некоторые символы нельзя показать шрифтами отчёта, они отмечены «□»: 😀 न' },
    { delivery: 'download' as const, undrawn: Array.from({ length: 14 }, (_, i) => String.fromCharCode(0x0900 + i)), want: `notice PDF скачан. Некоторые символы нельзя показать шрифтами отчёта, они отмечены «□»: ${Array.from({ length: 12 }, (_, i) => String.fromCharCode(0x0900 + i)).join(' ')} …` },
  ])('names the characters a $delivery report could not draw with its success', async ({ delivery, undrawn, want }) => {
    const p = ports(async () => ({ status: 'ok', delivery, undrawn }))
    expect(await run_report_export('instructions', context(), p.ports)).toBe('ok')
    expect(p.log.filter((l) => l.startsWith('notice'))).toEqual([want])
  })

  it('shows nothing when the user cancels', async () => {
    const p = ports(async () => ({ status: 'cancelled' }))
    expect(await run_report_export('instructions', context(), p.ports)).toBe('cancelled')
    expect(p.log.some((l) => l.startsWith('notice') || l.startsWith('event'))).toBe(false)
  })
})

describe('run_file_export', () => {
  it.each([
    { outcome: { status: 'ok' as const, delivery: 'durable' as const }, want: ['Файл сохранён.'] },
    { outcome: { status: 'cancelled' as const }, want: [] },
    { outcome: { status: 'error' as const, code: 'permission_denied' }, want: ['Нет доступа к выбранной папке или файлу. Выберите другое место.'] },
  ])('$outcome.status', async ({ outcome, want }) => {
    const shown: string[] = []
    await run_file_export(async () => outcome, (text) => shown.push(text))
    expect(shown).toEqual(want)
  })
})
