import { describe, expect, it } from 'vitest'
import { AI_REPLY_CONTRADICTORY } from '../../engine/solvers/proposalTexts'
import { aiTransportErrorMessage } from '../../host/services/aiTransport'
import { FUNDS_OR_LIMIT, HISTORY_FULL, KEY_OR_MODEL_REFUSED, RATE_LIMITED, REPLY_NOT_JSON, REPLY_UNFINISHED, REPLY_WRONG_FORMAT, SERVICE_FAILED } from './assistantTexts'
import { check_history_capacity, read_dialogue_reply, service_failure } from './dialogueReply'

const answer = { kind: 'answer', reply: 'Three crates fit.', questions: [], actions: [], goal: 'none' }
const completion = (content: unknown, finish = 'stop', usage: unknown = { cost: 0.0012 }) => ({ choices: [{ finish_reason: finish, message: { content } }], usage })
const refusal = (run: () => unknown) => {
  try {
    run()
  } catch (error) {
    return (error as Error).message
  }
  return null
}

describe('service_failure', () => {
  it.each([
    [401, {}, KEY_OR_MODEL_REFUSED],
    [403, {}, KEY_OR_MODEL_REFUSED],
    [402, {}, FUNDS_OR_LIMIT],
    [429, {}, RATE_LIMITED],
    [500, {}, SERVICE_FAILED],
    [200, { error: { message: 'Model sk-or-v1-secret123456 is down' } }, 'Model [redacted] is down'],
    [200, { error: { code: 5 } }, SERVICE_FAILED],
    [200, { choices: [] }, null],
  ])('status %s with %j', (status, body, expected) => {
    expect(service_failure(status, body)).toBe(expected)
  })
})

describe('read_dialogue_reply', () => {
  it('reads a checked reply and its cost', () => {
    expect(read_dialogue_reply(completion(JSON.stringify(answer)))).toEqual({ output: answer, cost: 0.0012 })
    expect(read_dialogue_reply(completion(JSON.stringify(answer), 'stop', { cost: -1 })).cost).toBeNull()
  })
  it.each([
    ['no choices', { choices: [] }, aiTransportErrorMessage('malformed_response')],
    ['a cut-off reply', completion(JSON.stringify(answer), 'length'), REPLY_UNFINISHED],
    ['content that is not JSON', completion('{"kind":'), REPLY_NOT_JSON],
    ['JSON of another shape', completion(JSON.stringify({ ...answer, extra: 1 })), REPLY_WRONG_FORMAT],
    ['an answer carrying an action', completion(JSON.stringify({ ...answer, actions: [{ type: 'fleet', count: 2 }] })), AI_REPLY_CONTRADICTORY],
  ])('refuses %s', (_name, body, message) => {
    expect(refusal(() => read_dialogue_reply(body))).toBe(message)
  })
})

describe('check_history_capacity', () => {
  const turns = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `t${i}`, command: 'c', model: 'm', status: 'error' as const, error: 'e', cost: null }))
  it.each([
    [4999, 0, null],
    [5000, 0, HISTORY_FULL],
    [10, 19_990, HISTORY_FULL],
  ])('%s turns here and %s elsewhere', (own, elsewhere, expected) => {
    const store = { version: 1 as const, conversations: { p1: { turns: turns(own), draft: null }, p2: { turns: turns(elsewhere), draft: null } } }
    expect(refusal(() => check_history_capacity(store, 'p1'))).toBe(expected)
  })
})
