import { describe, expect, it } from 'vitest'
import { format_rfc3339_utc } from '../../engine/core'
import { project_file_text } from '../../engine/io/projectFile'
import { project, row } from '../../tests/planner/fixtures'
import { idle } from '../../tests/support/settle'
import { startedStore } from '../../tests/support/testStore'

const IMPORTED_AT = Date.UTC(2031, 4, 6, 7, 8, 9)

describe('a project file read into the store', () => {
  it('comes in as a new active project with an id from the store’s source and the store’s time, its history following the id', async () => {
    const given: string[] = []
    let clock = Date.UTC(2030, 0, 2)
    const store = await startedStore(project([row('a', { name: 'Crate' })], { id: 'source' }), {
      now: () => clock,
      randomUUID: () => given[given.push(`store-id-${given.length + 1}`) - 1]!,
    })
    expect(await store.edit_project({ name: 'Renamed' })).toBe(true)
    await idle(store)
    const source = store.active_project()
    const text = project_file_text(source, undefined, store.workspace().histories?.[source.id])

    clock = IMPORTED_AT
    const issuedBefore = given.length
    expect(await store.import_project(new Blob([text], { type: 'application/json' }))).toEqual({ ok: true })
    const imported = store.active_project()
    expect(given.slice(issuedBefore)).toContain(imported.id)
    expect([imported.name, imported.updatedAt]).toEqual(['Renamed', format_rfc3339_utc(IMPORTED_AT)])
    expect(store.workspace().projects.map((p) => p.id)).toEqual(['source', imported.id])
    const entries = store.workspace().histories?.[imported.id]?.entries ?? []
    expect(entries.length).toBeGreaterThan(0)
    expect(new Set(entries.map((entry) => entry.project.id))).toEqual(new Set([imported.id]))
  })
})
