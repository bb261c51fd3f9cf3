import { describe, expect, it } from 'vitest'
import type { ImportDocument } from '../../engine/io/importDocument'
import { PersonalAITransportError, type AiTransport, type AiTransportReply } from '../../host/services/aiTransport'
import { estimate_import, send_import, type ImportContext } from './importRun'
import { parse_import_models } from './importRequest'

const document: ImportDocument = { name: 'list.pdf', kind: 'pdf', pages: [{ page: 1, text: 'Crate A  120 x 80 x 90 cm, 4 pcs' }] }

const listing = (id: string, prompt = '0.00000015') => ({
  data: [
    {
      id,
      name: id,
      supported_parameters: ['structured_outputs'],
      architecture: { input_modalities: ['text'], output_modalities: ['text'] },
      pricing: { prompt, completion: '0.0000006' },
      context_length: 128_000,
    },
  ],
})

const extraction = {
  summary: 'one crate',
  drafts: [
    {
      name: 'Crate A',
      length: 120,
      width: 80,
      height: 90,
      quantity: 4,
      weight: null,
      shape: 'box',
      upright: null,
      stackable: null,
      floorOnly: null,
      note: '',
      sources: ['name', 'length', 'width', 'height', 'quantity'].map((field) => ({ field, page: 1, quote: field === 'name' ? 'Crate A' : '120 x 80 x 90 cm, 4 pcs' })),
    },
  ],
}
const completion = { choices: [{ finish_reason: 'stop', message: { content: JSON.stringify(extraction) } }], usage: { cost: 0.0012 } }

/** The AI service as the transport reaches it: a model list and one chat reply, or a chat that waits for its abort. */
function service(models: unknown, chat: AiTransportReply | 'wait'): AiTransport & { chats: number } {
  return {
    chats: 0,
    async models() {
      return { status: 200, body: models }
    },
    async key() {
      throw new PersonalAITransportError('unsupported')
    },
    chat(_body, _key, kind, signal) {
      this.chats += 1
      expect(kind).toBe('document')
      if (chat !== 'wait') return Promise.resolve(chat)
      return new Promise((_, reject) => signal?.addEventListener('abort', () => reject(new PersonalAITransportError('aborted'))))
    },
  }
}

const context: ImportContext = { language: 'en', settings: { apiKey: '', modelId: 'vendor/reader', maxOutputTokens: 2048, maxCostUsd: 0.05 }, keyAvailable: true }
const shown = estimate_import(document, parse_import_models(listing('vendor/reader')), context).estimatedMaxUsd

describe('send_import', () => {
  it('sends once and hands over a draft whose quotations were found on the page', async () => {
    const fake = service(listing('vendor/reader'), { status: 200, body: completion })
    const { draft, cost } = await send_import(fake, document, 'document', shown, context, new AbortController().signal)
    expect(fake.chats).toBe(1)
    expect(cost).toBe(0.0012)
    expect(draft).toMatchObject({ origin: 'document', sourceName: 'list.pdf', summary: 'one crate' })
    expect(draft.items[0]).toMatchObject({ key: 'import-0', name: 'Crate A', length: 120, quantity: 4, upright: null })
    expect(draft.items[0]!.sources.every((s) => s.verified && s.kind === 'quote')).toBe(true)
  })

  it.each([
    { name: 'the model is no longer listed', models: listing('vendor/other'), error: 'Выбранная модель больше недоступна.' },
    { name: 'the price rose since the estimate', models: listing('vendor/reader', '0.0000003'), error: 'Стоимость изменилась. Запросите новую оценку перед отправкой.' },
  ])('sends nothing when $name', async ({ models, error }) => {
    const fake = service(models, { status: 200, body: completion })
    await expect(send_import(fake, document, 'document', shown, context, new AbortController().signal)).rejects.toThrow(error)
    expect(fake.chats).toBe(0)
  })

  it('stops when cancelled, saying the provider may have charged', async () => {
    const stop = new AbortController()
    const sent = send_import(service(listing('vendor/reader'), 'wait'), document, 'document', shown, context, stop.signal)
    setTimeout(() => stop.abort(), 0)
    await expect(sent).rejects.toThrow('Запрос отменён или время ожидания истекло. OpenRouter мог списать за него средства; проверьте активность перед повтором.')
  })
})
