import { describe, expect, it } from 'vitest'
import { recent_projects } from './projectCards'

const at = (id: string, updatedAt: string) => ({ id, updatedAt })

describe('recent_projects', () => {
  it('lists at most four, newest first', () => {
    const list = [at('a', '2026-01-01T10:00:00.000Z'), at('b', '2026-03-01T10:00:00.000Z'), at('c', '2026-02-01T10:00:00.000Z'), at('d', '2025-12-01T10:00:00.000Z'), at('e', '2026-04-01T10:00:00.000Z')]
    expect(recent_projects(list).map((p) => p.id)).toEqual(['e', 'b', 'c', 'a'])
  })
})
