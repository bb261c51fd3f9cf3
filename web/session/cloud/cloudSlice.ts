// The store's cloud slice: the account, the host's session record, automatic sync, the sign-in form and the
// second factor as store state, and the intents the panels call (sign-in, sign-out, the second factor, the
// cloud copies, the plan links, sharing). It is built with the store from the cloud port the start-up
// installed; the cloud's window events are heard here and nowhere else.
import { msg } from '../../engine/i18n/messages'
import { createCloudClient, type CloudClient } from '../../host/services/cloud/cloudClient'
import type { CloudPage } from '../../host/services/cloud/cloudPage'
import { createCloudConnection, type CloudConnection } from '../../host/services/cloud/cloudCall'
import type { CloudSessionState } from '../../host/contract/hostTypes'
import type { OperationOutcome } from '../../host/services/outcomes'
import type { PersonalAIConversations } from '../../engine/workspace/personalAiConversations'
import { createCloudSyncService, type CloudSyncService, type CloudSyncView } from '../cloudSync/cloudSyncService'
import type { BindingStorage } from '../cloudSync/syncBinding'
import { createCloudCopies } from '../cloudCopies/cloudCopies'
import { cloudFailureMessage } from './cloudMessages'
import { createCopiesPanel, HIDDEN_COPIES, type CopiesPanelState } from '../cloudCopies/copiesPanel'
import { aiRequestPending } from '../cloudCopies/copiesModel'
import { createPlanLinks } from '../cloudShare/planLinks'
import { CLOSED_PLAN_LINKS, createPlanLinksDialog, type PlanLinksState } from '../cloudShare/planLinksDialog'
import type { SharePlanDialog } from '../cloudShare/dialogs'
import type { WorkspaceController } from '../recovery/recoveryController'
import type { Timers } from '../shared/timers'
import { INITIAL_CLOUD_ACCOUNT, type CloudAccount, type CloudAccountState } from './cloudAccount'
import { CLOUD_PAGE_EVENTS, hearCloudPageEvents } from './cloudPageEvents'
import type { CloudDialog } from './dialogs'
import type { DesktopCloudPort } from './installDesktopCloud'
import { createAccountForms } from './accountForms'
import { INITIAL_SECOND_FACTOR, type SecondFactorState } from './secondFactor'
import { INITIAL_SIGN_IN, type SignInState } from './signInForm'
import { startSyncRhythm, type SyncSignals } from './syncRhythm'

export const SESSION_REFRESHED = msg('Сеанс обновлён. Повторите действие: ничего не сохранено и ничего не списано.')
export const ACCOUNT_DELETED = msg('Облачный аккаунт удалён. Локальные данные остаются на этом устройстве.')
export const SHARE_NEEDS_CLOUD = msg('Войдите в Облако, чтобы поделиться планом.')

export interface CloudState {
  account: CloudAccountState
  /** The host's session record; null where the page has no desktop cloud. */
  host: CloudSessionState | null
  sync: CloudSyncView
  /** The sign-in form while nobody is signed in. */
  signIn: SignInState
  /** The second factor: a call's demand for a code, and the operations on the account's factors. */
  secondFactor: SecondFactorState
  /** The cloud copies panel while it is shown. */
  copies: CopiesPanelState
  /** The plan links dialog while it is open. */
  links: PlanLinksState
  /** The service said this client is too old: the cloud panel asks for an update in place of its actions. */
  updateRequired: boolean
}

export const INITIAL_CLOUD_STATE: CloudState = {
  account: { ...INITIAL_CLOUD_ACCOUNT, status: 'signedOut' },
  host: null,
  sync: { enabled: false, status: 'off', binding: null, preferenceError: false },
  signIn: INITIAL_SIGN_IN,
  secondFactor: INITIAL_SECOND_FACTOR,
  copies: HIDDEN_COPIES,
  links: CLOSED_PLAN_LINKS,
  updateRequired: false,
}

export interface CloudDeps {
  /** The desktop's cloud port; null where the build carries no cloud broker. */
  port: DesktopCloudPort | null
  page: CloudPage | null
  storage: BindingStorage | null
  online(): boolean
  /** The window's online and visibility signals that pace automatic sync; without them sync ticks only when asked. */
  signals?: SyncSignals
  /** Draws an authenticator's URI as a QR image address; without it the panel offers only the secret. */
  drawQrCode?: (uri: string) => Promise<string>
  /** Without the desktop's port: the connection the cloud is called through; the web origin's unless given. */
  connection?: CloudConnection
}

/** What the cloud needs of the store and its workspace controller. */
export interface CloudHost {
  /** The cloud's slice of the store, read afresh and replaced as a whole. */
  state(): CloudState
  publish(state: CloudState): void
  can_edit(): boolean
  controller: Pick<WorkspaceController, 'ready' | 'snapshot' | 'restoreSnapshot' | 'getState'>
  /** Whether the workspace is loaded and idle, and its revision, as the store shows them. */
  workspaceRevision(): { ready: boolean; revision: number }
  conversations(): PersonalAIConversations
  /** The application's question before unsaved work is given up for the cloud copy of `version` (null: the latest). */
  confirmLeave(version: number | null): Promise<'cancel' | 'proceed' | 'saved'>
  notify(text: string): void
  openDialog(dialog: CloudDialog | SharePlanDialog): void
  /** The cloud panel is open. */
  panelOpen(): boolean
  /** Opens a link outside the program. */
  openExternal(link: string): Promise<OperationOutcome>
  /** The interface language, for the website's pages. */
  language(): string
  subscribe(listener: () => void): () => void
  now(): number
  randomUUID(): string
  timers: Timers
}

const WRITERS = ['owner', 'editor']

export function createCloudSlice(core: CloudHost, deps: CloudDeps | null) {
  const { openDialog, subscribe } = core
  const port = deps?.port ?? null
  const account: CloudAccount | null = port?.account ?? null
  const connection = port?.connection ?? deps?.connection ?? createCloudConnection({ page: deps?.page ?? null })
  const client: CloudClient = port?.client ?? createCloudClient(connection.call)
  const cloudState = () => core.state()
  const setCloud = (patch: Partial<CloudState>) => core.publish({ ...cloudState(), ...patch })
  // The organization the user chose in the cloud copies, kept while the page lives.
  let chosenOrganization: string | null = null

  const sync: CloudSyncService = createCloudSyncService({
    workspace: {
      ready: () => core.can_edit() && core.controller.ready(),
      snapshot: () => core.controller.snapshot(),
      restore: async (snapshot) => {
        try {
          await core.controller.restoreSnapshot(snapshot)
          return true
        } catch {
          return false
        }
      },
      aiPending: () => aiRequestPending(core.conversations()),
    },
    storage: deps?.storage ?? null,
    online: () => deps?.online() ?? true,
    now: () => core.now(),
    client,
  })
  const operations = createCloudCopies({
    client,
    sync,
    workspace: {
      snapshot: () => core.controller.snapshot(),
      generation: () => core.controller.getState().generation,
      restore: (snapshot) => core.controller.restoreSnapshot(snapshot),
      canEdit: () => core.can_edit(),
      conversations: () => core.conversations(),
      confirmLeave: (version) => core.confirmLeave(version),
    },
  })
  const copies = createCopiesPanel({
    copies: operations,
    sync,
    state: () => cloudState().copies,
    set: (patch) => setCloud({ copies: { ...cloudState().copies, ...patch } }),
    notify: (text) => core.notify(text),
    failureText: cloudFailureMessage,
    chosenOrganization: () => chosenOrganization,
    rememberOrganization: (organization) => {
      chosenOrganization = organization
    },
  })
  const links = createPlanLinksDialog({
    links: createPlanLinks(client),
    state: () => cloudState().links,
    set: (patch) => setCloud({ links: { ...cloudState().links, ...patch } }),
    randomUUID: () => core.randomUUID(),
    now: () => core.now(),
  })

  const forms = createAccountForms({
    account: () => cloudState().account,
    signIn: { state: () => cloudState().signIn, publish: (signIn) => setCloud({ signIn }) },
    secondFactor: { state: () => cloudState().secondFactor, publish: (secondFactor) => setCloud({ secondFactor }) },
    client,
    cloudAccount: account,
    port,
    now: () => core.now(),
    openExternal: (link) => core.openExternal(link),
    language: () => core.language(),
    panelOpen: () => core.panelOpen(),
    subscribe,
    drawQrCode: deps?.drawQrCode ?? null,
    challenged: () => secondFactorDone(),
  })

  function mfaRequired(stepUp: boolean): void {
    // Sync and the chosen organization belong to the session that asked: both wait for the account's next check.
    sync.forget()
    chosenOrganization = null
    setCloud({ secondFactor: { ...cloudState().secondFactor, demanded: true, stepUp } })
    openDialog({ kind: 'cloud' })
    void account?.check_cloud_account()
  }

  /** The second factor asked for was given: sync starts over from the checked account. */
  function secondFactorDone(): void {
    sync.forget()
    setCloud({ secondFactor: { ...cloudState().secondFactor, demanded: false, stepUp: false } })
  }

  // What sync works for follows the state: the signed-in account, and the organization sync already works
  // with, else the one of its binding or of the binding stored at start. It is handed on when one of them
  // changes, and again when the workspace becomes ready or idle, when a binding stored at start may resume.
  let followed = ''
  function follow_context(): void {
    const { account: state } = cloudState()
    const userId = state.status === 'signedIn' && state.user ? state.user.id : ''
    const organization = userId === '' ? '' : sync.context().organization || sync.view().binding?.organization || sync.startup_organization() || ''
    const key = JSON.stringify([userId, organization, core.workspaceRevision().ready])
    if (key === followed) return
    followed = key
    sync.set_context({ userId, organization })
  }

  const stops: (() => void)[] = []
  function attach(): void {
    follow_context()
    stops.push(subscribe(follow_context))
    if (account) stops.push(account.subscribe_cloud_account((next) => setCloud({ account: next })))
    stops.push(forms.watch())
    if (port) stops.push(port.subscribe((record) => setCloud({ host: record })))
    stops.push(sync.subscribe(() => setCloud({ sync: sync.view() })))
    stops.push(connection.clientUpdate.on_required(() => setCloud({ updateRequired: true })))
    if (deps?.signals)
      stops.push(
        startSyncRhythm({
          sync,
          signals: deps.signals,
          online: () => deps.online(),
          timers: core.timers,
          workspace: () => core.workspaceRevision(),
          subscribe,
        }),
      )
    if (deps?.page)
      stops.push(
        hearCloudPageEvents(deps.page.events, {
          mfaRequired,
          retryRequired: () => core.notify(SESSION_REFRESHED),
          accountDeleted: () => {
            sync.forget()
            core.notify(ACCOUNT_DELETED)
          },
          openCloud: (reason) => openDialog(reason === 'share' ? { kind: 'cloud', reason: SHARE_NEEDS_CLOUD } : { kind: 'cloud' }),
        }),
      )
  }

  /** Which organization may publish plan links: the one sync works with when its role allows it, else the first the account may write in. */
  function shareOrganization(): string | null {
    const { account: state } = cloudState()
    if (state.status !== 'signedIn' || !state.user) return null
    const writable = (state.session?.organizations ?? []).filter((o) => WRITERS.includes(o.role))
    const preferred = sync.context().organization
    return (writable.find((o) => o.id === preferred) ?? writable[0])?.id ?? null
  }

  return {
    /** The initial state of the slice, read once when the store is made. */
    initial: (): CloudState => ({
      ...INITIAL_CLOUD_STATE,
      ...(account ? { account: account.state() } : {}),
      host: port?.session() ?? null,
      signIn: { ...INITIAL_SIGN_IN, remember: port?.remember() ?? false },
      updateRequired: connection.clientUpdate.required(),
    }),
    attach,
    /** Checks the account at start-up: a sign-in remembered on this computer comes back without the panel. */
    start(): void {
      port?.start()
    },
    available: port !== null,
    check_cloud_account: forms.check_cloud_account,
    /** The sign-in form's intents. */
    sign_in: forms.signIn,
    /** The second factor's operations. */
    second_factor: forms.secondFactor,
    second_factor_done: secondFactorDone,
    async sign_out_cloud(): Promise<void> {
      if (!account) return
      await account.sign_out_cloud()
      chosenOrganization = null
    },
    async forget_device(): Promise<void> {
      if (!port) return
      await port.forgetDevice('user')
      chosenOrganization = null
    },
    sync,
    copies,
    links,
    share_organization: shareOrganization,
    /** The export menu's share action: the links dialog for a role that may publish, else the cloud panel to sign in. */
    share_plan(): void {
      const organization = shareOrganization()
      if (organization !== null) return openDialog({ kind: 'share-plan', organization })
      if (deps?.page) deps.page.events.dispatchEvent(new CustomEvent(CLOUD_PAGE_EVENTS.openCloud, { detail: 'share' }))
      else openDialog({ kind: 'cloud', reason: SHARE_NEEDS_CLOUD })
      core.notify(SHARE_NEEDS_CLOUD)
    },
    dispose(): void {
      for (const stop of stops.splice(0)) stop()
      sync.dispose()
    },
  }
}
