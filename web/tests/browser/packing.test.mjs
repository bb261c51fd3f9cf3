// The packing worker as a real module worker in Debian's Chromium, against a Vite-built fixture page served
// from loopback under the application's content security policy. Run: node --test tests/browser/packing.test.mjs (in web/).
import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

const fixture = fixtureSuite('packing')
let page

before(async () => ({ page } = await fixture.open()))

function box(id, overrides = {}) {
  return { id, name: `Box ${id}`, length: 100, width: 50, height: 40, quantity: 4, weight: 10, shape: 'box', color: '#e7a35d', upright: true, stackable: true, floorOnly: false, note: '', ...overrides }
}

function job(cargo, overrides = {}) {
  const equipment = { preset: 'custom', name: 'Body', length: 600, width: 240, height: 240, doorWidth: 240, doorHeight: 240, payload: 10000, count: 1, gap: 0 }
  return { id: 'p1', name: 'Job', reference: '', origin: '', destination: '', updatedAt: '2026-01-01T00:00:00.000Z', cargo, equipment, strategy: 'compact', ...overrides }
}

const run = (message) => page.evaluate((m) => window.__runPacking(m), message)

describe('packing worker in Chromium', () => {
  it('answers a calculation with exactly one result', async () => {
    const outcome = await run(job([box('a'), box('b', { length: 60, quantity: 3 })]))
    assert.ok('replies' in outcome, JSON.stringify(outcome))
    assert.equal(outcome.replies.length, 1)
    const plan = outcome.replies[0].result
    assert.equal(plan.placements.length, 7)
    assert.deepEqual(plan.unplaced, [])
    assert.equal(plan.floorFirst, true)
  })

  it('answers an invalid project with one error of several lines', async () => {
    const outcome = await run(job([box('a', { name: ' ', quantity: 3000 })], { strategy: 'fast' }))
    assert.ok('replies' in outcome, JSON.stringify(outcome))
    assert.equal(outcome.replies.length, 1)
    assert.deepEqual(outcome.replies[0].error.split('\n'), [
      'A project can contain up to 2500 source units, including pallet contents.',
    ])
    const several = await run(job([box('a', { name: ' ', quantity: 0 })], { strategy: 'fast' }))
    assert.deepEqual(several.replies, [{ error: ['Укажите название каждого груза', ' : quantity from 1 to 2500', 'Неизвестная стратегия'].join('\n') }])
  })

  it('reports the progress of a search before its one final reply', async () => {
    const outcome = await run({ operation: 'optimize', project: job([box('a', { quantity: 6 }), box('b', { length: 60, quantity: 5 })]) })
    assert.ok('replies' in outcome, JSON.stringify(outcome))
    const final = outcome.replies.at(-1)
    assert.ok('optimization' in final, JSON.stringify(final))
    const progress = outcome.replies.slice(0, -1).map((r) => r.progress)
    assert.ok(progress.length >= 1 && progress.length <= 18, `progress ${progress}`)
    assert.deepEqual(progress, progress.map((_, i) => i + 1))
    assert.equal(final.optimization.attempts, progress.length)
  })
})
