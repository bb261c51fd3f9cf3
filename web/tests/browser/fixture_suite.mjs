// The one way a fixture suite (a node:test file) opens its fixture page: the fixture starts before the
// suite's first case and stops after its last, and every case fails on a fault (page_faults.mjs) of any
// page the suite opened — its own pages and a page the suite shares between its cases alike.
import assert from 'node:assert/strict'
import { after, afterEach, before } from 'node:test'
import { openFixture } from './loopback.mjs'

/**
 * Registers the suite's hooks for the fixture `name` (openFixture's options: `webgl`) and returns its
 * opener: `open(query, options)` as openFixture's, plus the fixture's `origin` and `browser` once started.
 */
export function fixtureSuite(name, options = {}) {
  // Started by the first hook or case that needs it: node:test may run a suite's own top-level
  // `before` ahead of this one.
  let starting = null
  let fixture
  const start = () =>
    (starting ??= openFixture(name, options).then((started) => {
      fixture = started
      return started
    }))
  const watched = []
  const faultsSeen = () => watched.flatMap(({ page, faults }) => faults.take().map((fault) => `${page}: ${fault}`))
  before(start)
  afterEach(() => assert.deepEqual(faultsSeen(), [], 'faults of the fixture pages during the case'))
  after(async () => {
    try {
      assert.deepEqual(faultsSeen(), [], 'faults of the fixture pages after the last case')
    } finally {
      if (starting) await (await starting).stop()
    }
  })
  return {
    get origin() {
      return fixture.origin
    },
    get browser() {
      return fixture.browser
    },
    async open(query = '', openOptions = {}) {
      const opened = await (await start()).open(query, openOptions)
      watched.push({ page: `${name}/index.html${query}`, faults: opened.faults })
      return opened
    },
  }
}
