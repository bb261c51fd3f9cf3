// The document import as the store holds it: opening the dialog loads the models, a document read and sent
// becomes a review, and applying the review commits the rows, closes the dialog and starts the calculation;
// a review whose project changed meanwhile is refused and changes nothing.
import { describe, expect, it, vi } from 'vitest'
import { new_project, type Project } from '../../engine/core'
import { REVIEW_STALE } from '../../engine/io/documentTexts'
import type { ImportDocument } from '../../engine/io/importDocument'
import type { AiTransport } from '../../host/services/aiTransport'
import { credentialStatus } from '../../tests/browser/host_tables.js'
import { row } from '../../tests/planner/fixtures'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { noCalculationWorker, testStore } from '../../tests/support/testStore'
import type { AiKeyPort } from '../aiKey/aiPorts'
import type { CalculationsFactory } from '../store/store'
import { image_model_offer, IMPORT_SAVED_CALCULATING } from './documentImportSession'
import type { ImportModel } from './importRequest'

const MODELS = {
  data: [
    {
      id: 'vendor/reader',
      name: 'Reader',
      supported_parameters: ['structured_outputs'],
      architecture: { input_modalities: ['text'], output_modalities: ['text'] },
      pricing: { prompt: '0.00000015', completion: '0.0000006' },
      context_length: 128_000,
    },
  ],
}

const LIST: ImportDocument = { name: 'list.pdf', kind: 'pdf', pages: [{ page: 1, text: 'Crate A 120 x 80 x 90 cm 4 pcs' }] }
const QUOTE = '120 x 80 x 90 cm 4 pcs'
const EXTRACTION = {
  summary: 'One crate.',
  drafts: [
    {
      name: 'Crate A',
      length: 120,
      width: 80,
      height: 90,
      quantity: 4,
      weight: 25,
      shape: 'box',
      upright: true,
      stackable: true,
      floorOnly: false,
      note: '',
      sources: ['name', 'length', 'width', 'height', 'quantity', 'weight', 'upright', 'stackable', 'floorOnly'].map((field) => ({ field, page: 1, quote: field === 'name' ? 'Crate A' : QUOTE })),
    },
  ],
}

const service: AiTransport = {
  models: async () => ({ status: 200, body: MODELS }),
  key: async () => ({ status: 200, body: {} }),
  chat: async () => ({ status: 200, body: { choices: [{ finish_reason: 'stop', message: { content: JSON.stringify(EXTRACTION) } }], usage: { cost: 0.002 } } }),
}

const KEY: AiKeyPort = {
  credential: () => ({ ...credentialStatus, configured: true, storage: 'session' }),
  subscribe: () => () => {},
  setCredential: async () => ({ ok: true, value: credentialStatus }),
  removeCredential: async () => ({ ok: true, value: credentialStatus }),
}

async function reviewedImport() {
  const calculated: Project[] = []
  // The real runs, with the calculation recorded instead of started in a worker Node does not have.
  const calculations: CalculationsFactory = (host) => ({ ...noCalculationWorker(host), calculate_plan: (project: Project) => void calculated.push(project) })
  const store = testStore(new FakeRecoveryStore(), { calculations, ai: { transport: () => service, key: KEY, readDocument: async () => LIST } })
  await store.start()
  expect(await store.start_first_project({ ...new_project(Date.now()), cargo: [] })).toBe(true)
  store.ai.set_settings({ ...store.getState().ai.settings, modelId: 'vendor/reader' })
  store.open_dialog({ kind: 'document-import' })
  await vi.waitFor(() => expect(store.getState().documentImport.models).toHaveLength(1))
  await store.documentImport.choose_file({ name: 'list.pdf', size: 100, arrayBuffer: async () => new ArrayBuffer(100) })
  expect(store.getState().documentImport.prepared?.document).toEqual(LIST)
  await store.documentImport.send()
  const reviewed = store.getState().documentImport.reviewed
  expect(reviewed?.cost).toBe(0.002)
  expect(reviewed?.preview.rows).toHaveLength(1)
  return { store, calculated }
}

describe('applying a reviewed import', () => {
  it('commits the row, closes the dialog, says the load is being calculated and starts the calculation', async () => {
    const { store, calculated } = await reviewedImport()
    expect(await store.documentImport.apply()).toBe(true)
    const project = store.active_project()
    expect(project.cargo.map((row) => [row.name, row.length, row.quantity])).toEqual([['Crate A', 120, 4]])
    expect(store.getState().view.dialog).toBeNull()
    expect(store.getState().notice?.text).toBe(IMPORT_SAVED_CALCULATING)
    expect(calculated.map((p) => p.cargo.length)).toEqual([1])
    // Closing the dialog forgets the review: the next opening starts afresh.
    expect(store.getState().documentImport.reviewed).toBeNull()
  })

  it('is refused when the project changed after the review, and neither commits nor calculates', async () => {
    const { store, calculated } = await reviewedImport()
    expect(await store.edit_project({ cargo: [row('other')] })).toBe(true)
    const cargo = store.active_project().cargo
    expect(await store.documentImport.apply()).toBe(false)
    expect(store.getState().documentImport.error?.text).toBe(REVIEW_STALE)
    expect(store.active_project().cargo).toBe(cargo)
    expect(store.getState().view.dialog?.kind).toBe('document-import')
    expect(calculated).toEqual([])
  })
})


// A scan needs a model that reads images: the dialog offers the first listed one, or says none is there.
describe('the image model offered for a scan', () => {
  const model = (id: string, supportsImages: boolean) => ({ id, name: id, supportsImages }) as ImportModel
  const scan: ImportDocument = { name: 'scan.png', kind: 'image', pages: [{ page: 1, text: '', imageDataUrl: 'data:image/jpeg;base64,AAAA' }] }
  const both = [model('text', false), model('eyes', true), model('eyes-2', true)]
  const offer = (document: ImportDocument | null, models: ImportModel[] | null, chosen: string) =>
    image_model_offer({ prepared: document ? { document, origin: 'document' } : null, models }, chosen)
  it.each([
    { name: 'a text-only model chosen for a scan: the first that reads images', document: scan, models: both, chosen: 'text', want: { model: both[1] } },
    { name: 'no model chosen yet for a scan', document: scan, models: both, chosen: '', want: { model: both[1] } },
    { name: 'a model that reads images chosen: nothing', document: scan, models: both, chosen: 'eyes-2', want: null },
    { name: 'no listed model reads images: none to offer', document: scan, models: [model('text', false)], chosen: 'text', want: { model: null } },
    { name: 'a text document: nothing', document: LIST, models: both, chosen: 'text', want: null },
    { name: 'the models not loaded yet: nothing', document: scan, models: null, chosen: 'text', want: null },
    { name: 'no document yet: nothing', document: null, models: both, chosen: 'text', want: null },
  ])('$name', ({ document, models, chosen, want }) => expect(offer(document, models, chosen)).toEqual(want))
})
