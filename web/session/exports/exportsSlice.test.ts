import { describe, expect, it } from 'vitest'
import type { OperationOutcome } from '../../host/services/outcomes'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import { project, row } from '../../tests/planner/fixtures'
import type { WorkspaceFilePort } from '../files/fileFlows'
import type { PlannerStore } from '../store/store'
import type { ReportPort } from './exportsSlice'
import type { ReportKind, ReportRequest } from './reportExports'
import { commandState } from '../commands/commandState'
import { dispatch_command, dispatch_key_command } from '../commands/commandTable'
import { menuCommandStates } from '../commands/menuCommands'

/** A report port whose renderers hand a one-byte document to the store's delivery. */
function scriptedReports() {
  const loaded: ReportKind[] = []
  const requests: ReportRequest[] = []
  const downloads: string[] = []
  const port: ReportPort = {
    load: async (kind, deliver) => {
      loaded.push(kind)
      return async (request) => {
        requests.push(request)
        return deliver({ output: () => new Uint8Array([1]).buffer }, `${kind}.pdf`)
      }
    },
    download: async (_document, fileName): Promise<OperationOutcome> => {
      downloads.push(fileName)
      return { status: 'ok', delivery: 'download' }
    },
  }
  return { port, loaded, requests, downloads }
}

/** The host's export dialog: records what it was given and answers as told. */
function exportDialog(answer: 'saved' | 'cancelled' = 'saved') {
  const exported: { name: string; type: string }[] = []
  const port = {
    exportBlob: async (blob: Blob, name: string) => {
      exported.push({ name, type: blob.type })
      return answer === 'saved' ? { status: 'saved' as const, displayName: name } : { status: 'cancelled' as const }
    },
  } as unknown as WorkspaceFilePort
  return { port, exported }
}

const job = project([row('a', { name: 'Box', quantity: 2 })], { reference: 'PO-7' })

async function storeWith(deps: Parameters<typeof testStore>[1]): Promise<{ store: PlannerStore; notices: string[] }> {
  const store = testStore(new FakeRecoveryStore(), deps)
  await store.start()
  expect(await store.start_first_project(job)).toBe(true)
  expect(await store.commit_change({ project: store.active_project(), plan: solve_plan(store.active_project()), reason: 'test' })).toBe(true)
  const notices: string[] = []
  store.subscribe(() => {
    const text = store.getState().notice?.text
    if (text && notices.at(-1) !== text) notices.push(text)
  })
  return { store, notices }
}

describe('the exports of the store', () => {
  it('exports the instructions from the menu on any page, counting them for the tracker while an export surface is shown', async () => {
    const reports = scriptedReports()
    const events: string[] = []
    const usage = { host: { __stowraMeasure: (name: string) => events.push(name) > 0, __stowraMeasurementConsent: () => true }, now: () => 0 }
    const { store } = await storeWith({ reports: reports.port, filePort: exportDialog().port, usage })
    store.set_preferences({ page: 'help' })
    expect(await store.export_instructions()).toBe('ok')
    expect(events).toEqual([])
    store.set_preferences({ page: 'planner' })
    store.usage.start(store.active_project().id)
    expect(await store.export_instructions()).toBe('ok')
    expect(reports.loaded).toEqual(['instructions', 'instructions'])
    expect(events).toEqual(['instruction_exported', 'first_pdf_under_1m'])
    expect(store.getState().exports.exporting).toBe(false)
  })

  it('refuses a second report from every entry until the first one’s save dialog has answered, and says which file that dialog is for', async () => {
    let answer: (value: { status: 'saved'; displayName: string }) => void = () => {}
    const asked: string[] = []
    const heldDialog = {
      exportBlob: (_blob: Blob, name: string) => {
        asked.push(name)
        return new Promise((resolve) => (answer = resolve))
      },
    } as unknown as WorkspaceFilePort
    const { store } = await storeWith({ reports: scriptedReports().port, filePort: heldDialog })
    const first = store.exports.export_report('instructions')
    expect(store.getState().exports).toMatchObject({ making: 'instructions', saving: null })
    expect(menuCommandStates(commandState(store)).exportPdf).toBe(false)
    while (asked.length === 0) await new Promise((resolve) => setTimeout(resolve, 0))
    expect(store.getState().exports).toMatchObject({ making: 'instructions', saving: 'instructions.pdf' })
    expect(await store.exports.export_report('loadingPlan')).toBe('refused')
    expect(await store.export_instructions()).toBe('refused')
    dispatch_command(store, 'exportPdf')
    dispatch_key_command(store, 'exportPdf')
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(asked).toEqual(['instructions.pdf'])
    answer({ status: 'saved', displayName: 'instructions.pdf' })
    expect(await first).toBe('ok')
    expect(store.getState().exports).toMatchObject({ making: null, saving: null, progress: null })
    expect(store.getState().exports.exporting).toBe(false)
  })

  it('downloads a report where the host has no save dialog, and saves it through the dialog where it has one', async () => {
    const reports = scriptedReports()
    const { store, notices } = await storeWith({ reports: reports.port })
    expect(await store.exports.export_report('loadingPlan')).toBe('ok')
    expect(reports.downloads).toEqual(['loadingPlan.pdf'])
    expect(notices).toEqual(['PDF-отчёт скачан'])

    const dialog = exportDialog()
    const desktop = await storeWith({ reports: scriptedReports().port, filePort: dialog.port })
    expect(await desktop.store.exports.export_report('palletLabels')).toBe('ok')
    expect(dialog.exported).toEqual([{ name: 'palletLabels.pdf', type: 'application/pdf' }])
    expect(desktop.notices).toEqual(['PDF сохранён.'])
  })

  it('makes nothing without report modules and says so', async () => {
    const { store, notices } = await storeWith({})
    expect(await store.exports.export_report('loadingPlan')).toBe('failed')
    expect(notices).toEqual(['Не удалось создать PDF'])
  })

  it.each([
    { name: 'the project file', run: (s: PlannerStore) => s.exports.export_project(), file: { name: 'PO-7-project.json', type: 'application/json' } },
    {
      name: 'a project named from the projects list',
      run: (s: PlannerStore) => s.exports.export_project(project([row('b')], { reference: 'PO-8' })),
      file: { name: 'PO-8-project.json', type: 'application/json' },
    },
    { name: 'the cargo list', run: (s: PlannerStore) => s.exports.export_cargo_csv(), file: { name: expect.stringMatching(/\.csv$/), type: expect.stringMatching(/^text\/csv/) } },
    {
      name: 'a finished file',
      run: (s: PlannerStore) => s.exports.export_file({ fileName: 'template.csv', mediaType: 'text/csv', data: new Uint8Array([65]) }),
      file: { name: 'template.csv', type: 'text/csv' },
    },
  ])('exports $name through the export dialog; a cancelled dialog shows nothing', async ({ run, file }) => {
    const saved = exportDialog()
    const { store, notices } = await storeWith({ filePort: saved.port })
    expect(await run(store)).toEqual({ status: 'ok', delivery: 'durable' })
    expect(saved.exported).toEqual([file])
    expect(notices).toEqual(['Файл сохранён.'])

    const cancelled = await storeWith({ filePort: exportDialog('cancelled').port })
    expect(await run(cancelled.store)).toEqual({ status: 'cancelled' })
    expect(cancelled.notices).toEqual([])
  })

  it('saves a supported document language on the project and ignores any other value', async () => {
    const { store } = await storeWith({})
    await store.exports.save_document_language('primary', 'de')
    expect(store.active_project().documentLanguage).toBe('de')
    expect(store.getState().exports.languageSaving).toBe(false)
    await store.exports.save_document_language('secondary', 'xx')
    expect(store.active_project().documentSecondaryLanguage).toBeUndefined()
    await store.exports.save_document_language('primary', '')
    expect('documentLanguage' in store.active_project()).toBe(false)
  })
})
