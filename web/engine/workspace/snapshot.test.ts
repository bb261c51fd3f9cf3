import { describe, expect, it } from 'vitest'
import { plan_fingerprint } from '../core'
import { plan_quality } from '../solvers'
import { row } from '../../tests/planner/fixtures'
import { dialogue_state_key } from './dialogueStateKey'
import { FIXED_TIME, projectWithPlan, snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import { append_history, type LayoutHistory } from './history'
import { FILE_DAMAGED, VERSION_UNSUPPORTED } from './messages'
import { compact_json } from './compactJson'
import { build_snapshot, scrub_snapshot_secrets, scrub_validated_snapshot, validate_snapshot, type WorkspaceSnapshot } from './snapshot'
import { snapshot_json, snapshot_text } from './snapshotText'

const KEY = 'sk-or-v1-' + 'Q'.repeat(40)

function pngLogo(width: number, height: number): string {
  const bytes = new Uint8Array(33)
  bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82])
  new DataView(bytes.buffer).setUint32(16, width)
  new DataView(bytes.buffer).setUint32(20, height)
  return 'data:image/png;base64,' + btoa(String.fromCharCode(...bytes))
}

/** Two projects with plans, a history with a restore, a catalogue with identity, branding and an open AI draft. */
function richSnapshot(): WorkspaceSnapshot {
  const one = projectWithPlan('p1')
  const two = projectWithPlan('p2', { name: 'Second' })
  let history = append_history(undefined, one, { project: { ...one.project, name: 'Renamed' }, plan: one.plan }, 'Изменены условия размещения')
  history = append_history(history, { project: { ...one.project, name: 'Renamed' }, plan: one.plan }, one, 'Восстановлена версия 1', history.entries[0]!.id)
  const workspace = workspaceOf([{ ...one.project }, two.project], { p1: one.plan, p2: two.plan })
  workspace.histories = { p1: history }
  workspace.catalog = [row('cat-1', { name: 'Crate' })]
  workspace.catalogIdentity = { 'cat-1': { productId: 'P-1', codes: [{ scheme: 'gtin', value: '4006381333931' }, { scheme: 'sku', value: 'AB-12' }] } }
  workspace.branding = { companyName: 'Acme', address: 'Line 1\nLine 2', vatId: '', contact: '', accentColor: '#294333', footer: '', logoDataUrl: pngLogo(10, 10) }
  const quality = plan_quality(one.project, one.plan)
  const conversations = {
    version: 1 as const,
    conversations: {
      p1: {
        turns: [
          { id: 't1', command: 'Fewer trucks', model: 'openai/gpt-4.1-mini', status: 'completed' as const, reply: { kind: 'proposal' as const, reply: 'Use one truck.', questions: [], actions: [{ type: 'fleet' as const, count: 1 }], goal: 'none' as const }, cost: 0.01 },
          { id: 't2', command: 'And now?', model: 'openai/gpt-4.1-mini', status: 'pending' as const, cost: null },
        ],
        draft: {
          candidate: { project: structuredClone(one.project), plan: structuredClone(one.plan), changes: ['Размещено мест: 2 → 2'], changedUnits: 0, before: quality, after: quality },
          baseStateKey: dialogue_state_key(one.project, one.plan),
          turnId: 't1',
        },
      },
    },
  }
  return snapshotOf(workspace, { personalAI: { settings: { apiKey: KEY, modelId: 'openai/gpt-4.1-mini', maxOutputTokens: 2048, maxCostUsd: 0.05 }, conversations } })
}

type Mutation = (s: any) => void

describe('validate_snapshot', () => {
  it('accepts the rich snapshot and normalises it', () => {
    const checked = validate_snapshot(richSnapshot())
    const turn = checked.personalAI.conversations.conversations.p1!.turns[1]!
    expect(turn).toEqual({ id: 't2', command: 'And now?', model: 'openai/gpt-4.1-mini', status: 'error', error: expect.stringContaining('OpenRouter'), cost: null })
  })

  const cases: { rule: string; mutate: Mutation; want: string }[] = [
    { rule: 'a schemaVersion of 2 asks for an update', mutate: (s) => (s.schemaVersion = 2), want: VERSION_UNSUPPORTED },
    { rule: 'a schemaVersion "1" is damaged', mutate: (s) => (s.schemaVersion = '1'), want: FILE_DAMAGED },
    { rule: 'an extra top-level key', mutate: (s) => (s.comment = 'x'), want: FILE_DAMAGED },
    { rule: 'an unknown key in a cargo row', mutate: (s) => (s.workspace.projects[0].cargo[0].colour = 'red'), want: FILE_DAMAGED },
    { rule: 'a newer interface language', mutate: (s) => (s.preferences.language = 'pt-BR'), want: VERSION_UNSUPPORTED },
    { rule: 'a newer document language in a history entry', mutate: (s) => (s.workspace.histories.p1.entries[0].project.documentLanguage = 'sv'), want: VERSION_UNSUPPORTED },
    { rule: 'a newer document language in a project', mutate: (s) => (s.workspace.projects[1].documentLanguage = 'sv'), want: VERSION_UNSUPPORTED },
    { rule: 'an unknown key in a project', mutate: (s) => (s.workspace.projects[1].colour = 'red'), want: FILE_DAMAGED },
    { rule: 'a language with an underscore', mutate: (s) => (s.preferences.language = 'pt_BR'), want: FILE_DAMAGED },
    { rule: 'a newer language beside another fault', mutate: (s) => ((s.preferences.language = 'pt-BR'), (s.preferences.bin = 12)), want: FILE_DAMAGED },
    { rule: 'a time the strict parser refuses', mutate: (s) => (s.updatedAt = '2026-03-01 10:00'), want: FILE_DAMAGED },
    { rule: 'a plans key "__proto__"', mutate: (s) => (s.workspace.plans = JSON.parse(`{"__proto__":${JSON.stringify(s.workspace.plans.p1)}}`)), want: FILE_DAMAGED },
    { rule: 'two projects with one id', mutate: (s) => (s.workspace.projects[1].id = 'p1'), want: FILE_DAMAGED },
    { rule: 'an activeId that names no project', mutate: (s) => (s.workspace.activeId = 'p9'), want: FILE_DAMAGED },
    { rule: 'a project that fails validation', mutate: (s) => (s.workspace.projects[1].cargo[0].quantity = 0), want: FILE_DAMAGED },
    { rule: 'two catalogue rows with one id', mutate: (s) => s.workspace.catalog.push(s.workspace.catalog[0]), want: FILE_DAMAGED },
    { rule: 'a catalogue row that fails validation', mutate: (s) => (s.workspace.catalog[0].name = ' '), want: FILE_DAMAGED },
    { rule: 'an identity for no catalogue row', mutate: (s) => (s.workspace.catalogIdentity['cat-9'] = { productId: 'x', codes: [] }), want: FILE_DAMAGED },
    { rule: 'a GTIN with a wrong check digit', mutate: (s) => (s.workspace.catalogIdentity['cat-1'].codes[0].value = '4006381333932'), want: FILE_DAMAGED },
    { rule: 'an SKU not in upper case', mutate: (s) => (s.workspace.catalogIdentity['cat-1'].codes[1].value = 'ab-12'), want: FILE_DAMAGED },
    { rule: 'a product id with an unpaired surrogate', mutate: (s) => (s.workspace.catalogIdentity['cat-1'].productId = 'P\uD800'), want: FILE_DAMAGED },
    { rule: 'a plan for no project', mutate: (s) => (s.workspace.plans.p9 = s.workspace.plans.p1), want: FILE_DAMAGED },
    { rule: 'a plan that fails the plan check', mutate: (s) => (s.workspace.plans.p2.placements[1].x = 0), want: FILE_DAMAGED },
    { rule: 'a history for no project', mutate: (s) => (s.workspace.histories.p9 = s.workspace.histories.p1), want: FILE_DAMAGED },
    { rule: 'a history entry of another project', mutate: (s) => (s.workspace.histories.p2 = s.workspace.histories.p1), want: FILE_DAMAGED },
    {
      rule: 'restoredFrom naming an entry of another history',
      mutate: (s) => {
        const two = projectWithPlan('p2', { name: 'Second' })
        s.workspace.histories.p2 = append_history(undefined, two, { project: { ...two.project, name: 'X' }, plan: two.plan }, 'x')
        s.workspace.histories.p1.entries[2].restoredFrom = s.workspace.histories.p2.entries[0].id
      },
      want: FILE_DAMAGED,
    },
    { rule: 'history numbers that do not increase', mutate: (s) => (s.workspace.histories.p1.entries[2].number = 1), want: FILE_DAMAGED },
    { rule: 'a company profile with ten address lines', mutate: (s) => (s.workspace.branding.address = 'x\n'.repeat(9) + 'x'), want: FILE_DAMAGED },
    { rule: 'a logo wider than 2,048 pixels', mutate: (s) => (s.workspace.branding.logoDataUrl = pngLogo(2049, 10)), want: FILE_DAMAGED },
    { rule: 'AI settings with an extra key', mutate: (s) => (s.personalAI.settings.temperature = 1), want: FILE_DAMAGED },
    { rule: 'an AI key of another form', mutate: (s) => (s.personalAI.settings.apiKey = 'sk-other-0123456789'), want: FILE_DAMAGED },
    { rule: 'a conversation of no project', mutate: (s) => (s.personalAI.conversations.conversations.p9 = { turns: [], draft: null }), want: FILE_DAMAGED },
    { rule: 'a completed turn with an error', mutate: (s) => (s.personalAI.conversations.conversations.p1.turns[0].error = 'x'), want: FILE_DAMAGED },
    { rule: 'an answer that carries an action', mutate: (s) => (s.personalAI.conversations.conversations.p1.turns[0].reply.kind = 'answer'), want: FILE_DAMAGED },
    { rule: 'a turn both applied and discarded', mutate: (s) => Object.assign(s.personalAI.conversations.conversations.p1.turns[0], { applied: true, discarded: true }), want: FILE_DAMAGED },
    { rule: 'a draft of an applied turn', mutate: (s) => (s.personalAI.conversations.conversations.p1.turns[0].applied = true), want: FILE_DAMAGED },
    { rule: 'a draft whose candidate is another project', mutate: (s) => (s.personalAI.conversations.conversations.p1.draft.candidate.project.id = 'p2'), want: FILE_DAMAGED },
    { rule: 'a draft whose plan does not fit its candidate', mutate: (s) => (s.personalAI.conversations.conversations.p1.draft.candidate.plan.placements.pop()), want: FILE_DAMAGED },
    { rule: 'a draft candidate with a key outside the project schema', mutate: (s) => (s.personalAI.conversations.conversations.p1.draft.candidate.project.extra = 1), want: FILE_DAMAGED },
  ]
  it.each(cases)('$rule', ({ mutate, want }) => {
    const snapshot: any = structuredClone(richSnapshot())
    mutate(snapshot)
    expect(() => validate_snapshot(snapshot)).toThrow(want)
  })

  it('holds the very project records it was given, so the plan check keeps its answer for them', () => {
    const snapshot = richSnapshot()
    const given = structuredClone(snapshot)
    const checked = validate_snapshot(given)
    expect(checked.workspace.projects[0]).toBe(given.workspace.projects[0])
    expect(checked.workspace.projects[1]).toBe(given.workspace.projects[1])
  })

  it('corrects a stored fingerprint that lies instead of trusting it', () => {
    const snapshot = richSnapshot()
    snapshot.workspace.plans.p1!.fingerprint = '["not the inputs"]'
    snapshot.personalAI.conversations.conversations.p1!.draft!.candidate.plan.fingerprint = 'stale'
    const checked = validate_snapshot(snapshot)
    const { project } = projectWithPlan('p1')
    expect(checked.workspace.plans.p1!.fingerprint).toBe(plan_fingerprint(project))
    expect(checked.personalAI.conversations.conversations.p1!.draft!.candidate.plan.fingerprint).toBe(plan_fingerprint(project))
  })

  it('recomputes the draft figures: after always, before while the base state is current', () => {
    const snapshot = richSnapshot()
    const draft = snapshot.personalAI.conversations.conversations.p1!.draft!
    const truth = draft.candidate.after
    draft.candidate.before = { ...truth, placed: 0 }
    draft.candidate.after = { ...truth, placed: 0 }
    const checked = validate_snapshot(structuredClone(snapshot)).personalAI.conversations.conversations.p1!.draft!
    expect([checked.candidate.before.placed, checked.candidate.after.placed]).toEqual([2, 2])
    draft.baseStateKey = 'another state'
    const stale = validate_snapshot(snapshot).personalAI.conversations.conversations.p1!.draft!
    expect([stale.candidate.before.placed, stale.candidate.after.placed]).toEqual([0, 2])
  })
})

describe('build_snapshot', () => {
  it('assembles the keys in order with a new id and the given time', () => {
    const { workspace, preferences, personalAI } = richSnapshot()
    const built = build_snapshot(workspace, preferences, personalAI.settings, personalAI.conversations, {}, Date.parse(FIXED_TIME))
    expect(Object.keys(built)).toEqual(['format', 'schemaVersion', 'workspaceId', 'createdAt', 'updatedAt', 'workspace', 'preferences', 'personalAI'])
    expect(built.workspaceId).toMatch(/^[0-9a-f-]{36}$/)
    expect([built.createdAt, built.updatedAt]).toEqual([FIXED_TIME, FIXED_TIME])
  })
})

describe('scrub_snapshot_secrets', () => {
  it('leaves no key-shaped text anywhere, also where a conversation or a name quoted it', () => {
    const snapshot = richSnapshot()
    const conversation = snapshot.personalAI.conversations.conversations.p1!
    conversation.composer = `my key is ${KEY}`
    conversation.turns[0]!.command = `use ${KEY.slice(0, 20)} and stowra_t_${'a'.repeat(43)}`
    snapshot.workspace.projects[1]!.name = KEY
    snapshot.workspace.catalog[0]!.note = 'sk-or-v1-partial'
    const scrubbed = scrub_snapshot_secrets(validate_snapshot(snapshot))
    const text = JSON.stringify(scrubbed)
    expect(scrubbed.personalAI.settings.apiKey).toBe('')
    expect(text).not.toContain('sk-or-v1-')
    expect(text).not.toContain('stowra_t_')
    expect(text).not.toContain(KEY.slice(9, 29))
    expect(scrubbed.personalAI.conversations.conversations.p1!.composer).toBe('my key is [redacted]')
  })
})

describe('repeated commits of one workspace', () => {
  it('writes the same text as compact JSON, also for a reason with a lone surrogate', () => {
    const one = projectWithPlan('p1')
    const history = append_history(undefined, one, { project: { ...one.project, name: 'Renamed' }, plan: one.plan }, 'Причина \ud800')
    const workspace = workspaceOf([one.project], { p1: one.plan })
    workspace.histories = { p1: history }
    const checked = validate_snapshot(snapshotOf(workspace))
    const { snapshot, text } = scrub_validated_snapshot(checked)
    expect(text).toBe(compact_json(snapshot))
    expect(snapshot_json(checked)).toBe(compact_json(checked))
    // Built again around the same entries, the text is the same.
    expect(scrub_validated_snapshot(validate_snapshot(snapshotOf({ ...workspace }))).text).toBe(text)
  })

  it('writes the same text when entries share rows and plans with the project, and rows changed since', () => {
    const one = projectWithPlan('p1')
    const noted = { ...one.project, cargo: one.project.cargo.map((r, i) => ({ ...r, note: `note ${i} `.repeat(500) })) }
    const plan = { ...one.plan, fingerprint: plan_fingerprint(noted) }
    const renamed = { ...noted, name: 'Renamed' }
    const history = append_history(undefined, { project: noted, plan }, { project: renamed, plan }, 'Изменены условия размещения')
    expect(history.entries[1]!.project.cargo[0]).toBe(noted.cargo[0])
    const workspace = workspaceOf([renamed], { p1: plan })
    workspace.histories = { p1: history }
    const first = scrub_validated_snapshot(validate_snapshot(snapshotOf(workspace)))
    expect(first.text).toBe(compact_json(first.snapshot))
    // A row replaced in the project, the rest kept: only the new row's text is new.
    const edited = { ...renamed, cargo: [{ ...renamed.cargo[0]!, note: 'changed' }, ...renamed.cargo.slice(1)] }
    const next = scrub_validated_snapshot(validate_snapshot(snapshotOf({ ...workspace, projects: [edited] })))
    expect(next.text).toBe(compact_json(next.snapshot))
    expect(next.bytes).toBe(new TextEncoder().encode(next.text).length)
  })

  it.each([
    { name: 'pairs cut at an even place', lead: '' },
    { name: 'pairs cut at an odd place', lead: 'x' },
  ])('hands out the UTF-8 of an entry of megabytes in pieces that join to its text: $name', ({ lead }) => {
    const entry = { id: 'e1', note: lead + '🚚'.repeat(150_000) }
    const value = { workspace: { histories: { p1: { entries: [entry], currentId: 'e1' } } } } as unknown as Parameters<typeof snapshot_text>[0]
    const written = snapshot_text(value)
    for (let round = 0; round < 2; round++) {
      const chunks = [...written.utf8Chunks()]
      if (round === 0) expect(chunks.length).toBeGreaterThan(2)
      const joined = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0))
      chunks.reduce((at, c) => (joined.set(c, at), at + c.length), 0)
      const expected = new TextEncoder().encode(compact_json(value))
      expect(joined.length === expected.length && joined.every((byte, i) => byte === expected[i])).toBe(true)
    }
  })

  it('still refuses a new entry that breaks the rules beside entries already checked', () => {
    const one = projectWithPlan('p1')
    const history = append_history(undefined, one, { project: { ...one.project, name: 'Renamed' }, plan: one.plan }, 'Изменены условия размещения')
    const workspace = workspaceOf([one.project], { p1: one.plan })
    workspace.histories = { p1: history }
    validate_snapshot(snapshotOf(workspace))
    const overlapping = { ...one.plan, placements: one.plan.placements.map((p) => ({ ...p, x: 0 })) }
    const broken = { ...history.entries[1]!, id: 'e-new', number: 9, plan: overlapping }
    const unknownLanguage = { ...history.entries[1]!, id: 'e-lang', number: 9, project: { ...one.project, documentLanguage: 'pt-BR' } }
    for (const [entry, message] of [
      [broken, FILE_DAMAGED],
      [unknownLanguage, VERSION_UNSUPPORTED],
    ] as const) {
      // The unknown language is what the check must refuse, so this history is a record of the wrong type.
      const next = { ...history, entries: [...history.entries, entry], currentId: entry.id } as LayoutHistory
      expect(() => validate_snapshot(snapshotOf({ ...workspace, histories: { p1: next } }))).toThrow(message)
    }
  })
})
