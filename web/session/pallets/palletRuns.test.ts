// The pallet planner's run: which answers of its worker reach the dialog.
import { describe, expect, it } from 'vitest'
import { PALLET_PRESETS } from '../../engine/core/catalogue'
import type { Project } from '../../engine/core/model'
import { build_pallets, type PalletBuildOptions } from '../../engine/solvers/palletBuild'
import { PALLET_VALIDATION_FAILED } from '../../engine/solvers/palletTexts'
import { project, row } from '../../tests/planner/fixtures'
import { FakeWorker } from '../../tests/support/workers'
import { PALLETS_FAILED } from '../workers/palletsProtocol'
import { create_pallet_runs, IDLE_PALLET_RUN, type PalletRunState } from './palletRuns'

const options: PalletBuildOptions = { spec: structuredClone(PALLET_PRESETS[0]!.spec), selectedCargoIds: ['a'], mixed: false }
const job = project([row('a', { name: 'Carton', length: 40, width: 30, height: 20, weight: 5, quantity: 6 })])

function harness(createWorker?: () => FakeWorker) {
  const workers: FakeWorker[] = []
  const h = {
    project: job as Project,
    epoch: 1,
    state: IDLE_PALLET_RUN as PalletRunState,
  }
  const runs = create_pallet_runs(
    { activeProject: () => h.project, workspaceEpoch: () => h.epoch, language: () => 'en', state: () => h.state, publish: (s) => (h.state = s) },
    createWorker ??
      (() => {
        const worker = new FakeWorker()
        workers.push(worker)
        return worker
      }),
  )
  return { h, runs, workers }
}

const answer = (project: Project) => ({ result: build_pallets(project, options) })

describe('the pallet run', () => {
  it('shows the answer for the project it was started on, and names the rows in the interface language', () => {
    const { h, runs, workers } = harness()
    runs.calculate(options)
    expect(h.state.running).toBe(true)
    expect(workers[0]!.posted[0]).toMatchObject({ options, language: 'en' })
    workers[0]!.reply(answer(job))
    expect(h.state.running).toBe(false)
    expect(h.state.result?.pallets.length).toBe(1)
    expect(workers[0]!.terminated).toBe(1)
  })

  it.each([
    {
      name: 'an edited project discards the calculation; its late answer is dropped',
      between: (h: { project: Project }, runs: ReturnType<typeof harness>['runs']) => {
        h.project = { ...job, name: 'Edited' }
        runs.project_changed()
      },
    },
    { name: 'another workspace epoch drops the answer', between: (h: { epoch: number }) => (h.epoch += 1) },
    { name: 'a stopped calculation reports nothing', between: (_h: unknown, runs: ReturnType<typeof harness>['runs']) => runs.stop() },
  ])('$name', ({ between }) => {
    const { h, runs, workers } = harness()
    runs.calculate(options)
    between(h as never, runs)
    workers[0]!.reply(answer(job))
    expect(h.state).toEqual({ running: false, result: null, error: '' })
  })

  it('a changed project discards a shown result', () => {
    const { h, runs, workers } = harness()
    runs.calculate(options)
    workers[0]!.reply(answer(job))
    h.project = { ...job, cargo: [...job.cargo, row('b')] }
    runs.project_changed()
    expect(h.state.result).toBeNull()
  })

  it.each([
    { name: 'a result built from another project text', act: (w: FakeWorker) => w.reply(answer({ ...job, name: 'Other' })), want: PALLET_VALIDATION_FAILED },
    { name: 'the builder message', act: (w: FakeWorker) => w.reply({ error: 'Введите массу пустой паллеты перед расчётом.' }), want: 'Введите массу пустой паллеты перед расчётом.' },
    { name: 'a worker that fails to run', act: (w: FakeWorker) => w.fail(), want: PALLETS_FAILED },
    { name: 'a reply of another shape', act: (w: FakeWorker) => w.reply({ pallets: [] }), want: PALLETS_FAILED },
  ])('refuses $name', ({ act, want }) => {
    const { h, runs, workers } = harness()
    runs.calculate(options)
    act(workers[0]!)
    expect(h.state).toEqual({ running: false, result: null, error: want })
  })

  it('says so at once when no worker can be created', () => {
    const { h, runs } = harness(() => {
      throw new Error('no workers here')
    })
    runs.calculate(options)
    expect(h.state).toEqual({ running: false, result: null, error: PALLETS_FAILED })
  })
})
