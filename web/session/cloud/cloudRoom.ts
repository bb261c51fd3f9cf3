// The cloud's room: the account, the host's session record and automatic sync, built over the cloud port
// the start-up installed (none where the page has no cloud) and attached to it at once.
import type { PersonalAIConversations } from '../../engine/workspace/personalAiConversations'
import type { ControllerState } from '../recovery/controllerState'
import type { Timers } from '../shared/timers'
import { createCloudSlice, INITIAL_CLOUD_STATE, type CloudDeps, type CloudHost, type CloudState } from './cloudSlice'
import type { CloudDialog } from './dialogs'

/** What the cloud reads and asks of the store. */
export interface CloudCore {
  deps: { cloud?: CloudDeps; now(): number; randomUUID(): string; timers: Timers; language: { current(): string } }
  state(): { recovery: Pick<ControllerState, 'loaded' | 'busy' | 'generation'>; ai: { conversations: PersonalAIConversations } }
  slice(key: 'cloud'): Pick<CloudHost, 'state' | 'publish'>
  subscribe(listener: () => void): () => void
  change: { can_edit(): boolean }
  controller: CloudHost['controller']
  notify(text: string): void
  view: { open_dialog: CloudHost['openDialog']; dialog_of(kind: 'cloud'): CloudDialog | null }
  shell_actions: Pick<CloudHost, 'openExternal'>
  /** The question before unsaved work is given up; its room is made after this one. */
  room(key: 'leave'): { confirm_leave(reason: 'cloud-copy', target: string | null): Promise<{ decision: 'proceed'; saved: boolean } | { decision: 'cancel' }> }
}

export const cloudRoom = {
  key: 'cloud' as const,
  initial: INITIAL_CLOUD_STATE as CloudState,
  create: (core: CloudCore) => {
    const { deps, state } = core
    const cloud = createCloudSlice(
      {
        ...core.slice('cloud'),
        can_edit: () => core.change.can_edit(),
        controller: core.controller,
        workspaceRevision: () => ({ ready: state().recovery.loaded && !state().recovery.busy, revision: state().recovery.generation }),
        conversations: () => state().ai.conversations,
        confirmLeave: async (version) => {
          const answer = await core.room('leave').confirm_leave('cloud-copy', version === null ? null : String(version))
          return answer.decision === 'cancel' ? 'cancel' : answer.saved ? 'saved' : 'proceed'
        },
        notify: (text) => core.notify(text),
        openDialog: core.view.open_dialog,
        panelOpen: () => core.view.dialog_of('cloud') !== null,
        openExternal: (link) => core.shell_actions.openExternal(link),
        language: () => deps.language.current(),
        subscribe: core.subscribe,
        now: () => deps.now(),
        randomUUID: () => deps.randomUUID(),
        timers: deps.timers,
      },
      deps.cloud ?? null,
    )
    core.slice('cloud').publish(cloud.initial())
    cloud.attach()
    return cloud
  },
}
