// The cargo table import's reading: what a reading reports, and when its rows are no longer wanted.
import { describe, expect, it } from 'vitest'
import type { CargoRow, Project } from '../../engine/core/model'
import { TABLE_READ_FAILED } from '../../engine/io/messages'
import { PlannerError } from '../../engine/core/messages'
import { project, row } from '../../tests/planner/fixtures'
import { create_table_import, IDLE_TABLE_IMPORT, type TableImportState } from './tableImportRun'

const file = { name: 'cargo.csv', size: 10, slice: () => new Blob(), arrayBuffer: async () => new ArrayBuffer(0), text: async () => '' }
const job = project([row('a')])

function harness(read: () => Promise<CargoRow[]>) {
  const h = { project: job as Project, epoch: 1, state: IDLE_TABLE_IMPORT as TableImportState }
  const reader = create_table_import({ activeProject: () => h.project, workspaceEpoch: () => h.epoch, state: () => h.state, publish: (s) => (h.state = s) }, read)
  return { h, reader }
}

/** A reading that ends when the test says. */
function pending() {
  let finish: (rows: CargoRow[]) => void = () => {}
  const promise = new Promise<CargoRow[]>((resolve) => (finish = resolve))
  return { read: () => promise, finish }
}

describe('the table import reading', () => {
  it.each([
    { name: 'rows the project takes are shown with the file name', read: async () => [row('b', { quantity: 3 })], want: { reading: false, loaded: { name: 'cargo.csv', rows: [row('b', { quantity: 3 })] }, errors: [] } },
    { name: 'the reader’s own message', read: async () => Promise.reject(new PlannerError('Файл больше 10 МБ.')), want: { reading: false, loaded: null, errors: ['Файл больше 10 МБ.'] } },
    { name: 'a failure without a message', read: async () => Promise.reject(new Error('')), want: { reading: false, loaded: null, errors: [TABLE_READ_FAILED] } },
    {
      name: 'rows the project check refuses give its first three messages',
      read: async () => [row('x', { length: -1 }), row('y', { width: -1 }), row('z', { height: -1 }), row('w', { quantity: 0 })],
      want: { reading: false, loaded: null, errors: [expect.any(String), expect.any(String), expect.any(String)] },
    },
  ])('$name', async ({ read, want }) => {
    const { h, reader } = harness(read)
    await reader.read(file)
    expect(h.state).toEqual(want)
  })

  it.each([
    { name: 'a closed dialog forgets the reading', between: (h: { epoch: number }, reader: ReturnType<typeof harness>['reader']) => reader.close(), want: IDLE_TABLE_IMPORT },
    { name: 'another workspace ends it without its rows', between: (h: { epoch: number }) => (h.epoch += 1), want: IDLE_TABLE_IMPORT },
    { name: 'another active project ends it without its rows', between: (h: { project: Project }) => (h.project = { ...job, id: 'p2' }), want: IDLE_TABLE_IMPORT },
  ])('$name', async ({ between, want }) => {
    const reading = pending()
    const { h, reader } = harness(reading.read)
    const done = reader.read(file)
    expect(h.state.reading).toBe(true)
    between(h as never, reader)
    reading.finish([row('b')])
    await done
    expect(h.state).toEqual(want)
  })

  it('starts no second reading while one runs', async () => {
    const reading = pending()
    let calls = 0
    const { reader } = harness(() => {
      calls += 1
      return reading.read()
    })
    const first = reader.read(file)
    await reader.read(file)
    reading.finish([])
    await first
    expect(calls).toBe(1)
  })
})
