import { describe, expect, it } from 'vitest'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import { validate_snapshot, workspace_digest, canonical_json_text } from '../../engine/workspace'
import { sampleSnapshot } from '../../tests/workspace/fixtures'
import { from_cloud_document, to_cloud_document } from './cloudDocument'

const KEY = 'sk-or-v1-' + 'k'.repeat(40)

function personalSnapshot() {
  const base = sampleSnapshot()
  const turn = { id: 't1', command: 'pack tighter', model: 'm', status: 'completed', reply: { kind: 'answer', reply: 'r', questions: [], actions: [], goal: 'none' }, cost: 0 }
  return validate_snapshot({
    ...base,
    preferences: { language: 'de', labels: true, mode: 'plan', tab: 'checks' },
    personalAI: { settings: { apiKey: KEY, modelId: 'vendor/model', maxOutputTokens: 1000, maxCostUsd: 0.5 }, conversations: { version: 1, conversations: { p1: { turns: [turn], draft: null, composer: 'half typed' } } } },
  })
}

describe('the cloud document', () => {
  it('leaves out the key, every preference but the language, and the AI conversations', async () => {
    const document = await to_cloud_document(personalSnapshot(), SharedLimits.cloudCopyBytes)
    const text = JSON.stringify(document)
    expect(text).not.toContain(KEY)
    expect(text).not.toContain('half typed')
    expect(text).not.toContain('vendor/model')
    expect(document).toMatchObject({ includesSecrets: false, encryption: null })
    expect(document.data.preferences).toEqual({ language: 'de' })
    expect(document.data.personalAI).toEqual({ settings: { apiKey: '', modelId: '', maxOutputTokens: 2048, maxCostUsd: 0.05 }, conversations: { version: 1, conversations: {} } })
  })

  it('is refused with "size" one byte above the limit and taken at it', async () => {
    const snapshot = sampleSnapshot()
    const bytes = new TextEncoder().encode(JSON.stringify(await to_cloud_document(snapshot, SharedLimits.cloudCopyBytes))).length
    await expect(to_cloud_document(snapshot, bytes - 1)).rejects.toMatchObject({ status: 413, code: 'size' })
    await expect(to_cloud_document(snapshot, bytes)).resolves.toBeTruthy()
  })

  it('opened here keeps this device\'s preferences, AI settings and conversations', async () => {
    const local = personalSnapshot()
    const document = await to_cloud_document(local, SharedLimits.cloudCopyBytes)
    const opened = await from_cloud_document(document, local)
    expect(opened.preferences).toEqual(local.preferences)
    expect(opened.personalAI.settings.modelId).toBe('vendor/model')
    expect(opened.personalAI.conversations.conversations.p1!.composer).toBe('half typed')
  })

  it('opened here has its cargo names on one clean line', async () => {
    const base = sampleSnapshot()
    const [project] = base.workspace.projects
    const dirty = { ...project!, cargo: project!.cargo.map((row) => ({ ...row, name: 'Crate\u0000\u009b\r\nB\u2066' })) }
    const local = { ...base, workspace: { ...base.workspace, projects: [dirty], plans: {} } }
    const opened = await from_cloud_document(await to_cloud_document(local, SharedLimits.cloudCopyBytes), base)
    expect(opened.workspace.projects[0]!.cargo.map((row) => row.name)).toEqual(['Crate B'])
  })

  it.each([
    { name: 'missing', document: undefined },
    { name: 'encrypted', document: { format: 'vessora-workspace-file', schemaVersion: 1, includesSecrets: false, encryption: {}, ciphertext: 'x' } },
    { name: 'claiming secrets', document: { format: 'vessora-workspace-file', schemaVersion: 1, includesSecrets: true, encryption: null, data: {} } },
    { name: 'damaged', document: { format: 'vessora-workspace-file', schemaVersion: 1, includesSecrets: false, encryption: null, data: { workspace: 1 } } },
  ])('a $name document is refused as an invalid workspace', async ({ document }) => {
    await expect(from_cloud_document(document, sampleSnapshot())).rejects.toMatchObject({ status: 422, code: 'invalid_workspace' })
  })
})

describe('the workspace digest', () => {
  it('ignores the active project and member order but not content', async () => {
    const a = { data: { workspace: { activeId: 'p1', b: 1, a: { y: [2, 1], x: 'é' } } } }
    const b = { data: { workspace: { a: { x: 'é', y: [2, 1] }, activeId: 'p9', b: 1 } } }
    const c = { data: { workspace: { a: { x: 'é', y: [1, 2] }, b: 1 } } }
    expect(await workspace_digest(a)).toBe(await workspace_digest(b))
    expect(await workspace_digest(a)).not.toBe(await workspace_digest(c))
    expect(await workspace_digest(a)).toMatch(/^[0-9a-f]{64}$/)
  })

  it('sorts integer-like keys as text, as every other key', () => {
    expect(canonical_json_text({ '2': 0, '10': 0, b: undefined, a: [undefined] })).toBe('{"10":0,"2":0,"a":[null]}')
  })
})
