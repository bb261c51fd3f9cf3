import { describe, expect, it } from 'vitest'
import { sha256Hex } from '../core'
import { projectWithPlan, snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import { compact_json } from './compactJson'
import { content_digest, content_text, durable_fingerprint, durable_text, same_durable } from './contentDigest'
import { append_history } from './history'
import { validate_snapshot, type WorkspaceSnapshot } from './snapshot'

// A validated snapshot whose project has a history, with its name changed to `name`.
function withHistory(name: string, base = projectWithPlan('p1')): WorkspaceSnapshot {
  const renamed = { project: { ...base.project, name }, plan: base.plan }
  const workspace = workspaceOf([renamed.project], { p1: base.plan })
  workspace.histories = { p1: append_history(undefined, base, renamed, 'Изменены условия размещения') }
  return validate_snapshot(snapshotOf(workspace))
}

describe('content_digest', () => {
  it('is the SHA-256 of the compact JSON of workspace, preferences and personal AI', async () => {
    const snapshot = withHistory('Cargo «Ё» 😀')
    const { workspace, preferences, personalAI } = snapshot
    const text = compact_json({ workspace, preferences, personalAI })
    expect(content_text(snapshot)).toBe(text)
    expect(await content_digest(snapshot)).toBe(await sha256Hex(text))
  })
})

describe('same_durable', () => {
  const base = projectWithPlan('p1')
  const one = withHistory('A', base)
  const cases: [string, WorkspaceSnapshot, string, string | null][] = [
    ['the same content, name and baseline', withHistory('A', base), 'workspace.stowra', null],
    ['another project name', withHistory('B', base), 'workspace.stowra', null],
    ['a name of the same length in another place', withHistory('C', base), 'workspace.stowra', null],
    ['another file name', withHistory('A', base), 'other.stowra', null],
    ['another baseline', withHistory('A', base), 'workspace.stowra', 'a'.repeat(64)],
  ]
  it.each(cases)('agrees with comparing the texts: %s', (_, other, name, baseline) => {
    const a = durable_fingerprint(one, { encrypted: false }, 'workspace.stowra', null)
    const b = durable_fingerprint({ ...other, workspaceId: one.workspaceId, createdAt: one.createdAt }, { encrypted: false }, name, baseline)
    expect(same_durable(a, b)).toBe(durable_text(a) === durable_text(b))
  })

  it('is the compact JSON of identity, content, options, name and baseline', () => {
    const text = durable_text(durable_fingerprint(one, { encrypted: true }, 'w.stowra', null))
    expect(JSON.parse(text)).toEqual({ workspaceId: one.workspaceId, createdAt: one.createdAt, content: JSON.parse(content_text(one)), options: { encrypted: true, includeSecrets: false }, name: 'w.stowra', baseline: null })
  })

  it('is false against no fingerprint', () => {
    expect(same_durable(null, durable_fingerprint(one, { encrypted: false }, 'w.stowra', null))).toBe(false)
  })
})
