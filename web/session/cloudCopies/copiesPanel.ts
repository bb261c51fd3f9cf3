// The cloud copies panel as store state and intents: the personal space, the chosen organization, the
// cloud copy's version, the operation under way, the conflict flag, the question asked, the history and
// the message line. An operation counter and the chosen organization form the panel's context: a reply is
// applied only while both are still the ones its operation started with. The state lives while the panel
// is shown; hiding it drops what it showed and every late reply.
import { msg } from '../../engine/i18n/messages'
import { CloudError, SessionSupersededError } from '../../host/contract/cloudError'
import type { CloudSyncService } from '../cloudSync/cloudSyncService'
import type { CloudCopies } from './cloudCopies'
import { chooseOrganization, jsonFile, type CloudOrganization } from './copiesModel'

export const COPY_OPENED = msg('Облачная копия открыта. Ваш личный ключ остался на этом устройстве.')
export const COPY_OPENED_SYNC_OFF = msg(
  'Облачная копия открыта. Ваш личный ключ остался на этом устройстве. Автоматическая синхронизация выключена: включите её, чтобы облачная копия обновлялась сама.',
)

export type CopiesOperation = 'organization' | 'save' | 'load' | 'export'

/** What the message line says; the panel words it. */
export type CopiesLine = { kind: 'saved'; version: number } | { kind: 'opened'; text: string } | { kind: 'failed'; error: unknown }

export interface CopiesPanelState {
  /** The account the panel is shown for; "" while it is hidden. */
  userId: string
  personal: { status: 'idle' | 'loading' | 'ready' | 'error'; organization: string | null }
  organization: string | null
  info: { version: number } | null
  reading: boolean
  busy: CopiesOperation | null
  conflict: boolean
  confirming: { kind: 'load' } | { kind: 'version'; version: number } | null
  history: { version: number; createdAt: string }[] | null
  line: CopiesLine | null
}

export const HIDDEN_COPIES: CopiesPanelState = {
  userId: '',
  personal: { status: 'idle', organization: null },
  organization: null,
  info: null,
  reading: false,
  busy: null,
  conflict: false,
  confirming: null,
  history: null,
  line: null,
}

export type ExportFile = (file: ReturnType<typeof jsonFile>) => Promise<unknown>

export interface CopiesPanelDeps {
  copies: CloudCopies
  sync: CloudSyncService
  state(): CopiesPanelState
  set(patch: Partial<CopiesPanelState>): void
  notify(text: string): void
  /** The source text of a failed cloud call, as the message line words it. */
  failureText(error: unknown): string
  /** The organization chosen before, kept while the page lives. */
  chosenOrganization(): string | null
  rememberOrganization(organization: string): void
}

export function createCopiesPanel(deps: CopiesPanelDeps) {
  const { copies, sync } = deps
  let operation = 0
  let organizations: readonly CloudOrganization[] = []
  const state = deps.state

  function roleOf(organization: string | null): string | undefined {
    if (organization === null) return undefined
    return organization === state().personal.organization ? 'owner' : organizations.find((o) => o.id === organization)?.role
  }

  // A new context: what the panel showed belongs to the old one.
  function choose(organization: string | null): void {
    operation += 1
    deps.set({ organization, info: null, history: null, conflict: false, confirming: null, ...(organization !== null ? { line: null } : {}) })
    if (organization === null) return
    deps.rememberOrganization(organization)
    sync.set_context({ userId: state().userId, organization })
    if (roleOf(organization) === 'loader') return
    const started = operation
    deps.set({ reading: true })
    copies
      .version(organization)
      .then((version) => started === operation && deps.set({ info: { version } }))
      .catch((error: unknown) => started === operation && deps.set({ line: { kind: 'failed', error } }))
      .finally(() => started === operation && deps.set({ reading: false }))
  }

  function readPersonalSpace(userId: string): void {
    const started = ++operation
    const live = () => started === operation && state().userId === userId
    // A sign-in just accepted may overtake the first read: that read is asked again, once.
    copies
      .personalSpace()
      .catch((error: unknown) => (error instanceof SessionSupersededError ? copies.personalSpace() : Promise.reject(error)))
      .then((organization) => {
        if (!live()) return
        deps.set({ personal: { status: 'ready', organization } })
        choose(chooseOrganization({ chosenBefore: deps.chosenOrganization(), personal: organization, organizations, binding: sync.view().binding }))
      })
      .catch((error: unknown) => {
        if (!live()) return
        deps.set({
          personal: { status: 'error', organization: null },
          line: { kind: 'failed', error: error instanceof CloudError ? new CloudError(error.status, 'personal_space_unavailable') : error },
        })
        choose(chooseOrganization({ chosenBefore: deps.chosenOrganization(), personal: null, organizations, binding: sync.view().binding }))
      })
  }

  // The last operation run: only it clears the busy mark (a new context started inside it does not).
  let lastRun = 0

  async function run(kind: CopiesOperation, body: (inContext: () => boolean) => Promise<void>): Promise<void> {
    const started = ++operation
    const token = ++lastRun
    const at = state().organization
    const inContext = () => started === operation && at === state().organization
    deps.set({ busy: kind, line: null })
    try {
      await body(inContext)
    } catch (error) {
      if (!inContext()) return
      if (error instanceof CloudError && error.status === 409 && error.code === 'conflict') deps.set({ conflict: true })
      // A 401 outside sign-in: the session is gone, and sync must not outlive it.
      if (error instanceof CloudError && error.status === 401) sync.forget()
      deps.set({ line: { kind: 'failed', error } })
    } finally {
      if (token === lastRun) deps.set({ busy: null })
    }
  }

  /** After a copy or version was opened: said below the planner too, since opening a workspace closes the panel. */
  function opened(inContext: () => boolean, text: string): void {
    deps.notify(text)
    if (inContext()) deps.set({ conflict: false, line: { kind: 'opened', text } })
  }

  /**
   * Opens the cloud copy or a version. A copy refused for local edits made during the download is said below
   * the planner too: the panel may be gone by then (the edit was made behind it), and its line with it.
   */
  async function openCopy(organization: string, version: number | null, inContext: () => boolean) {
    try {
      return await copies.open(organization, version, inContext)
    } catch (error) {
      if (error instanceof CloudError && error.code === 'local_changed') deps.notify(deps.failureText(error))
      throw error
    }
  }

  return {
    /** The panel is shown for this account and its organizations. */
    show(userId: string, nextOrganizations: readonly CloudOrganization[]): void {
      organizations = nextOrganizations
      if (userId === state().userId) return
      deps.set({ ...HIDDEN_COPIES, userId, personal: { status: 'loading', organization: null } })
      readPersonalSpace(userId)
    },
    hide(): void {
      operation += 1
      lastRun += 1
      organizations = []
      deps.set(HIDDEN_COPIES)
    },
    role: () => roleOf(state().organization),
    choose_organization: (organization: string) => choose(organization),
    connect_personal: () =>
      run('organization', async () => {
        const space = await copies.connectPersonal(state().userId)
        deps.set({ personal: { status: 'ready', organization: space } })
        choose(space)
      }),
    save: (maxBytes: number) =>
      run('save', async (inContext) => {
        const { info, organization } = state()
        if (!info || organization === null) return
        const version = await copies.save(organization, info.version, maxBytes, inContext)
        if (version === null || !inContext()) return
        deps.set({ info: { version }, line: { kind: 'saved', version } })
      }),
    ask: (question: CopiesPanelState['confirming']) => deps.set({ confirming: question }),
    /** Opens the cloud copy: "Replace local workspace" was the one question, its notice tells what is replaced. */
    load: () =>
      run('load', async (inContext) => {
        deps.set({ confirming: null })
        const { organization } = state()
        if (organization === null) return
        const copy = await openCopy(organization, null, inContext)
        if (!copy) return
        if (copy.version !== null && inContext()) deps.set({ info: { version: copy.version } })
        // Opening a copy by hand does not switch sync on: the user is told when it is off.
        opened(inContext, sync.view().enabled ? COPY_OPENED : COPY_OPENED_SYNC_OFF)
      }),
    export_cloud: (save: ExportFile) =>
      run('export', async () => {
        const { organization } = state()
        if (organization === null) return
        await save(jsonFile('Stowra-cloud-export.json', await copies.exportCloud(organization)))
      }),
    show_history: () =>
      run('load', async (inContext) => {
        const { organization } = state()
        if (organization === null) return
        const list = await copies.history(organization)
        if (inContext()) deps.set({ history: list })
      }),
    download_version: (version: number, save: ExportFile) =>
      run('export', async () => {
        const { organization } = state()
        if (organization === null) return
        await save(jsonFile(`Stowra-cloud-v${version}.json`, await copies.versionDocument(organization, version)))
      }),
    /** Opens an older version here; sync is switched off, since the cloud holds a newer one. */
    open_version: (version: number) =>
      run('load', async (inContext) => {
        deps.set({ confirming: null })
        const { organization } = state()
        if (organization === null) return
        if (await openCopy(organization, version, inContext)) opened(inContext, COPY_OPENED_SYNC_OFF)
      }),
    set_sync: (on: boolean) => (on ? sync.enable() : sync.disable()),
  }
}
