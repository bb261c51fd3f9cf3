import { describe, expect, it } from 'vitest'
import { createCloudClient } from '../../host/services/cloud/cloudClient'
import { CloudError } from '../../host/contract/cloudError'
import { projectWithPlan, snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'
import { createCloudSyncService } from '../cloudSync/cloudSyncService'
import { createCloudCopies } from './cloudCopies'
import { createCopiesPanel, HIDDEN_COPIES, type CopiesPanelState } from './copiesPanel'
import { settle } from '../../tests/support/settle'

const USER = 'u1'
const SPACE = '0b7c3a52-7d4e-4c1a-9f3e-2a6b8c9d0e1f'
type Answers = Record<string, unknown[]>

// The panel over the real copies, client and sync, with the service's answers scripted per route.
function panelWith(answers: Answers) {
  const { project, plan } = projectWithPlan()
  const snapshot = snapshotOf(workspaceOf([project], { [project.id]: plan }))
  const client = createCloudClient(async (path, options) => {
    const next = answers[`${options.method} ${path}`]?.shift()
    if (next === undefined) throw new Error(`unexpected ${options.method} ${path}`)
    if (next instanceof Error) throw next
    return next
  })
  const workspace = { ready: () => true, snapshot: () => snapshot, restore: async () => true, aiPending: () => false }
  const sync = createCloudSyncService({ workspace, storage: null, online: () => true, now: () => 0, client })
  const copies = createCloudCopies({
    client,
    sync,
    workspace: { snapshot: () => snapshot, generation: () => 1, restore: async () => {}, canEdit: () => true, conversations: () => snapshot.personalAI.conversations, confirmLeave: async () => 'proceed' as const },
  })
  let state: CopiesPanelState = HIDDEN_COPIES
  const notices: string[] = []
  const panel = createCopiesPanel({
    copies,
    sync,
    state: () => state,
    set: (patch) => void (state = { ...state, ...patch }),
    notify: (text) => void notices.push(text),
    failureText: (error) => String(error),
    chosenOrganization: () => null,
    rememberOrganization: () => {},
  })
  return { panel, sync, notices, state: () => state }
}

describe('the cloud copies panel', () => {
  it('connects the personal space, then reads its copy with every button free again', async () => {
    const r = panelWith({ 'GET /personal-space': [{ space: null }], 'POST /personal-space': [{ space: { organization: SPACE, role: 'owner' } }], 'GET /workspace': [{ version: 0, document: null }] })
    r.panel.show(USER, [])
    await settle()
    expect(r.state()).toMatchObject({ personal: { status: 'ready', organization: null }, organization: null, line: null })
    await r.panel.connect_personal()
    await settle()
    expect(r.state()).toMatchObject({ organization: SPACE, info: { version: 0 }, busy: null, reading: false })
    expect(r.panel.role()).toBe('owner')
  })

  it.each([
    { name: 'a 200 with a JSON string', reply: 'saved', code: 'unavailable', conflict: false },
    { name: 'a 200 whose version is a word', reply: { version: 'seven' }, code: 'unavailable', conflict: false },
    { name: 'another device saved first', reply: new CloudError(409, 'conflict'), code: 'conflict', conflict: true },
  ])('a save answered with $name is a failure that records nothing', async ({ reply, code, conflict }) => {
    const r = panelWith({ 'GET /personal-space': [{ space: { organization: SPACE, role: 'owner' } }], 'GET /workspace': [{ version: 4, document: null }], 'PUT /workspace': [reply] })
    r.panel.show(USER, [])
    await settle()
    await r.panel.save(4_194_304)
    const state = r.state()
    expect(state.line).toMatchObject({ kind: 'failed', error: { code } })
    expect(state).toMatchObject({ info: { version: 4 }, busy: null, conflict })
    // Nothing was recorded as equal to the cloud, so sync has no binding to switch on.
    expect(r.sync.view().binding).toBeNull()
  })

  it('a save the service answers with its version is said and recorded', async () => {
    const r = panelWith({ 'GET /personal-space': [{ space: { organization: SPACE, role: 'owner' } }], 'GET /workspace': [{ version: 4, document: null }], 'PUT /workspace': [{ version: 5 }] })
    r.panel.show(USER, [])
    await settle()
    await r.panel.save(4_194_304)
    expect(r.state()).toMatchObject({ info: { version: 5 }, line: { kind: 'saved', version: 5 } })
    expect(r.sync.view().binding).toMatchObject({ userId: USER, organization: SPACE, version: 5 })
  })
})
