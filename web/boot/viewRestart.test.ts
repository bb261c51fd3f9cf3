import { describe, expect, it } from 'vitest'
import { VIEW_RESTARTED_QUERY } from '../generated/identity'
import { takeViewRestartMark } from './viewRestart'

describe('takeViewRestartMark', () => {
  const cases = [
    { search: VIEW_RESTARTED_QUERY, taken: true },
    { search: '', taken: false },
    { search: '?view=restartedx', taken: false },
    { search: '?lang=de', taken: false },
  ]
  for (const c of cases) {
    it(`${JSON.stringify(c.search)} ${c.taken ? 'is' : 'is not'} a restart`, () => {
      const replaced: string[] = []
      const history = { replaceState: (_: unknown, __: string, url?: string | URL | null) => void replaced.push(String(url)) }
      const taken = takeViewRestartMark({ search: c.search, pathname: '/index.html', hash: '#x' }, history)
      expect(taken).toBe(c.taken)
      // The mark leaves the address, so a later reload starts as usual.
      expect(replaced).toEqual(c.taken ? ['/index.html#x'] : [])
    })
  }
})
