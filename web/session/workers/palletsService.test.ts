import { afterEach, describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { PALLET_PRESETS } from '../../engine/core/catalogue'
import { i18n } from '../../engine/i18n'
import { PALLET_TARE_REQUIRED } from '../../engine/solvers/palletTexts'
import { start_pallet_build } from './palletsClient'
import { parse_pallets_reply, PALLETS_FAILED, type PalletsReply } from './palletsProtocol'
import { handle_pallets_message } from './palletsService'
import { FakeWorker } from '../../tests/support/workers'

const spec = (id: string) => structuredClone(PALLET_PRESETS.find((p) => p.id === id)!.spec)
const job = project([row('a', { name: 'Carton', length: 40, width: 30, height: 20, weight: 5, quantity: 6 })])
const request = (overrides: Record<string, unknown> = {}) => ({ project: job, options: { spec: spec('eur12080'), selectedCargoIds: ['a'], mixed: false }, ...overrides })

async function run(data: unknown): Promise<PalletsReply[]> {
  const replies: PalletsReply[] = []
  await handle_pallets_message(structuredClone(data), (r) => replies.push(parse_pallets_reply(structuredClone(r))))
  return replies
}

afterEach(() => i18n.set_language('en', false, false))

describe('pallet worker messages', () => {
  it.each([
    { language: 'de', name: 'Palette 1' },
    { language: 'fr', name: 'Palette 1' },
    { language: 'zh-CN', name: '托盘 1' },
    { language: 'ru', name: 'Паллета 1' },
  ])('answers once with pallets named in $language', async ({ language, name }) => {
    const replies = await run(request({ language }))
    expect(replies).toHaveLength(1)
    const reply = replies[0]!
    if (!('result' in reply)) throw new Error(reply.error)
    expect(reply.result.pallets.map((r) => (r as { name: string }).name)).toEqual([name])
    expect(reply.result.sourceProject).toBe(JSON.stringify(job))
  })

  it('answers a refusal with the builder’s source text', async () => {
    expect(await run(request({ options: { spec: spec('metric120100'), selectedCargoIds: ['a'], mixed: false } }))).toEqual([{ error: PALLET_TARE_REQUIRED }])
  })

  it.each([
    { name: 'an unknown member', data: { ...request(), extra: 1 } },
    { name: 'no options', data: { project: job } },
    { name: 'an unknown language', data: request({ language: 'xx' }) },
    { name: 'no object at all', data: 42 },
  ])('answers a message with $name with the general failure', async ({ data }) => {
    expect(await run(data)).toEqual([{ error: PALLETS_FAILED }])
  })
})

describe('start_pallet_build', () => {
  it('posts the request, takes the first answer and terminates the worker', () => {
    const worker = new FakeWorker()
    const answers: PalletsReply[] = []
    start_pallet_build(request() as never, (r) => answers.push(r), () => worker)
    expect(worker.posted).toEqual([request()])
    worker.reply({ error: 'x' })
    worker.reply({ error: 'y' })
    expect(answers).toEqual([{ error: 'x' }])
    expect(worker.terminated).toBe(1)
  })

  it.each([
    { name: 'a reply of another shape', act: (w: FakeWorker) => w.reply({ result: 1 }) },
    { name: 'a worker that fails to run', act: (w: FakeWorker) => w.fail() },
  ])('answers $name with the general failure', ({ act }) => {
    const worker = new FakeWorker()
    const answers: PalletsReply[] = []
    start_pallet_build(request() as never, (r) => answers.push(r), () => worker)
    act(worker)
    expect(answers).toEqual([{ error: PALLETS_FAILED }])
  })

  it('answers a worker that cannot be created with the general failure', () => {
    const answers: PalletsReply[] = []
    start_pallet_build(request() as never, (r) => answers.push(r), () => {
      throw new Error('no workers')
    })
    expect(answers).toEqual([{ error: PALLETS_FAILED }])
  })

  it('stops: the worker is terminated and its late answer is dropped', () => {
    const worker = new FakeWorker()
    const answers: PalletsReply[] = []
    start_pallet_build(request() as never, (r) => answers.push(r), () => worker).stop()
    worker.reply({ error: 'late' })
    expect(worker.terminated).toBe(1)
    expect(answers).toEqual([])
  })
})
