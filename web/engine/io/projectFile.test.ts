import { describe, expect, it } from 'vitest'
import { append_history } from '../workspace/history'
import { projectWithPlan } from '../../tests/workspace/fixtures'
import { import_project_json, project_file_name, project_file_text, PROJECT_DATA_CORRUPTED, PROJECT_FILE_EXPECTED, PROJECT_FILE_TOO_LARGE, SAVED_LAYOUT_VIOLATES } from './projectFile'

const { project, plan } = projectWithPlan('p1', { reference: 'REF-7' })
const history = append_history(undefined, { project, plan }, { project: { ...project, name: 'B' }, plan }, 'Изменены условия размещения')

function fileOf(text: string, size = new TextEncoder().encode(text).length) {
  return { size, text: async () => text }
}

let counter = 0
const deps = { randomUUID: () => `id-${++counter}`, now: () => Date.UTC(2026, 0, 2, 3, 4, 5, 6) }

describe('project file export', () => {
  it('names the file after the reference, or Stowra without one', () => {
    expect(project_file_name(project)).toBe('REF-7-project.json')
    expect(project_file_name({ reference: '' })).toBe('Stowra-project.json')
  })

  it('writes schema, project, a current plan and the history, indented by two spaces', () => {
    const text = project_file_text(project, plan, history)
    const value = JSON.parse(text)
    expect(Object.keys(value)).toEqual(['schemaVersion', 'project', 'plan', 'history'])
    expect(text.split('\n')[1]).toBe('  "schemaVersion": 1,')
  })

  it('leaves out a plan that no longer belongs to the project', () => {
    const edited = { ...project, cargo: project.cargo.map((row) => ({ ...row, quantity: 3 })) }
    expect(JSON.parse(project_file_text(edited, plan)).plan).toBeUndefined()
    expect(JSON.parse(project_file_text(project, { ...plan, fingerprint: 'stale' })).plan).toBeUndefined()
  })
})

describe('project file import', () => {
  it('importing the same file twice gives two projects whose histories point at each', async () => {
    const text = project_file_text(project, plan, history)
    const a = await import_project_json(fileOf(text), deps)
    const b = await import_project_json(fileOf(text), deps)
    expect(a.project.id).not.toBe(b.project.id)
    expect(a.project.updatedAt).toBe('2026-01-02T03:04:05.006Z')
    for (const imported of [a, b]) {
      expect(imported.plan?.placements).toHaveLength(2)
      expect(imported.history!.entries.every((entry) => entry.project.id === imported.project.id)).toBe(true)
    }
  })

  const stored = JSON.parse(project_file_text(project, plan))
  it.each([
    { name: 'schema version 2', value: { ...stored, schemaVersion: 2 }, message: PROJECT_FILE_EXPECTED },
    { name: 'schema version as a text', value: { ...stored, schemaVersion: '1' }, message: PROJECT_FILE_EXPECTED },
    { name: 'no project', value: { schemaVersion: 1 }, message: PROJECT_FILE_EXPECTED },
    { name: 'a number as origin', value: { ...stored, project: { ...stored.project, origin: 5 } }, message: PROJECT_DATA_CORRUPTED },
    { name: 'a plan that does not fit', value: { ...stored, plan: { ...stored.plan, placements: stored.plan.placements.slice(1) } }, message: SAVED_LAYOUT_VIOLATES },
  ])('refuses $name', async ({ value, message }) => {
    await expect(import_project_json(fileOf(JSON.stringify(value)), deps)).rejects.toThrow(message)
  })

  // Keys the stored form does not know would pass the value checks and then fail the next save of the
  // whole workspace; the import refuses them with its own message.
  const storedWithHistory = JSON.parse(project_file_text(project, plan, history))
  const withKey = (text: string, key: string) => text.replace('"project": {', `"project": {\n    ${JSON.stringify(key)}: 1,`)
  it.each([
    { name: 'an unknown project key', text: withKey(JSON.stringify(stored, null, 2), 'colour') },
    { name: 'a __proto__ project key', text: withKey(JSON.stringify(stored, null, 2), '__proto__') },
    { name: 'a constructor project key', text: withKey(JSON.stringify(stored, null, 2), 'constructor') },
    { name: 'an unknown plan key', text: JSON.stringify({ ...stored, plan: { ...stored.plan, extra: true } }) },
    { name: 'an unknown history key', text: JSON.stringify({ ...storedWithHistory, history: { ...storedWithHistory.history, extra: 1 } }) },
  ])('refuses $name as corrupted project data', async ({ text }) => {
    await expect(import_project_json(fileOf(text), deps)).rejects.toThrow(PROJECT_DATA_CORRUPTED)
  })

  it('refuses a file the web view cannot read with the import message, not the engine text', async () => {
    const fifo = { size: 0, text: () => Promise.reject(new DOMException('The object can not be found here.', 'NotFoundError')) }
    await expect(import_project_json(fifo, deps)).rejects.toThrow('Ошибка импорта')
  })

  it('shows the first four validation problems, one per line', async () => {
    const broken = { ...stored, project: { ...stored.project, unitSystem: 'x', documentLanguage: 'x', documentSecondaryLanguage: 'x', strategy: 'x', distribution: 'x', orderMode: 'x' } }
    const error = await import_project_json(fileOf(JSON.stringify(broken)), deps).catch((e: Error) => e)
    expect((error as Error).message.split('\n').length).toBe(4)
  })

  it('reads a file of exactly the limit and refuses one byte more before parsing', async () => {
    await expect(import_project_json(fileOf('{', 25_000_000), deps)).rejects.toThrow(SyntaxError)
    await expect(import_project_json(fileOf('{', 25_000_001), deps)).rejects.toThrow(PROJECT_FILE_TOO_LARGE)
  })
})
