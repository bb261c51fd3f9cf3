import { describe, expect, it } from 'vitest'
import { MODEL_LIST_UNREADABLE, MODELS_STALE, NO_STRUCTURED_MODELS } from './assistantTexts'
import { choose_model, MODEL_LIST_MAX_AGE_MS, parse_model_list, require_fresh_models } from './modelList'

const good = {
  id: 'openai/gpt-4.1-mini',
  name: 'GPT mini',
  supported_parameters: ['structured_outputs', 'temperature'],
  architecture: { output_modalities: ['text'] },
  pricing: { prompt: '0.0000004', completion: 0.0000016 },
  context_length: 1_000_000,
}

const refusal = (run: () => unknown) => {
  try {
    run()
  } catch (error) {
    return (error as Error).message
  }
  return null
}

describe('parse_model_list', () => {
  it.each([
    ['no structured replies', { supported_parameters: ['temperature'] }],
    ['no text output', { architecture: { output_modalities: ['image'] } }],
    ['a price per request', { pricing: { prompt: 0, completion: 0, request: '0.01' } }],
    ['a negative price', { pricing: { prompt: -1, completion: 0 } }],
    ['a price that is not a number', { pricing: { prompt: 'free', completion: 0 } }],
    ['a context under 4,096', { context_length: 4095 }],
    ['an id with a blank', { id: 'bad id' }],
    ['a name that is not text', { name: 7 }],
  ])('leaves out a model with %s', (_name, change) => {
    expect(parse_model_list({ data: [{ ...good, ...change }] })).toEqual([])
  })

  it('keeps a usable model with its prices read as numbers, sorted by name', () => {
    const list = parse_model_list({ data: [{ ...good, id: 'z/b', name: 'Beta' }, { ...good, name: 'alpha' }] }, 'en')
    expect(list.map((m) => m.name)).toEqual(['alpha', 'Beta'])
    expect(list[0]).toMatchObject({ promptPrice: 0.0000004, completionPrice: 0.0000016, contextLength: 1_000_000 })
  })

  it('refuses a reply without a data array', () => {
    expect(refusal(() => parse_model_list({ models: [] }))).toBe(MODEL_LIST_UNREADABLE)
  })
})

describe('choosing and freshness', () => {
  const models = parse_model_list({ data: [{ ...good, id: 'x/first', name: 'A' }, { ...good, id: 'google/gemini-2.5-flash-lite', name: 'B' }] })
  it.each([
    ['x/first', 'x/first'],
    ['gone/model', 'google/gemini-2.5-flash-lite'],
  ])('with %s chosen it selects %s', (chosen, expected) => {
    expect(choose_model(models, chosen).id).toBe(expected)
  })
  it('an empty list has no model to choose', () => {
    expect(refusal(() => choose_model([], 'x'))).toBe(NO_STRUCTURED_MODELS)
  })
  it.each([
    [null, 0, MODELS_STALE],
    [0, MODEL_LIST_MAX_AGE_MS, null],
    [0, MODEL_LIST_MAX_AGE_MS + 1, MODELS_STALE],
  ])('a list loaded at %s, sending at %s: %s', (loadedAt, now, expected) => {
    expect(refusal(() => require_fresh_models(loadedAt, now))).toBe(expected)
  })
})
