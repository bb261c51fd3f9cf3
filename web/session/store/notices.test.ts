import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createNotices, NOTICE_MS, type Notice } from './notices'

function notices() {
  let shown: Notice | null = null
  const made = createNotices({ notice: () => shown, setNotice: (notice) => (shown = notice), timers: { setTimeout, clearTimeout: (h) => clearTimeout(h as number) } })
  return { ...made, shown: () => shown?.text ?? null }
}

describe('a held notice', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }))
  afterEach(() => vi.useRealTimers())

  it('stays past the notice time, over the removal of the one it replaced, until it is released', () => {
    const n = notices()
    n.notify('Earlier')
    const release = n.hold('Waiting', { p0: 'New project' })
    vi.advanceTimersByTime(NOTICE_MS * 3)
    expect(n.shown()).toBe('Waiting')
    release()
    expect(n.shown()).toBeNull()
  })

  it('gives way to a newer notice, which its release leaves standing until its own time is up', () => {
    const n = notices()
    const release = n.hold('Waiting')
    n.notify('Project data updated')
    release()
    expect(n.shown()).toBe('Project data updated')
    vi.advanceTimersByTime(NOTICE_MS)
    expect(n.shown()).toBeNull()
  })
})
