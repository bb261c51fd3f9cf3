// The updates' room: the app update's status and the install under way, over the host's update controller
// (none where the page has no desktop host, and the status stays unknown).
import type { UpdatesController } from '../../host/services/updates'
import { createUpdates, INITIAL_UPDATES, type UpdatesHost } from './updatesSlice'

/** What the updates read and ask of the store. */
export interface UpdatesCore {
  deps: { updates?: UpdatesController | null }
  slice(key: 'updates'): Pick<UpdatesHost, 'state' | 'publish'>
}

export const updatesRoom = {
  key: 'updates' as const,
  initial: INITIAL_UPDATES,
  create: (core: UpdatesCore) => createUpdates({ ...core.slice('updates'), controller: core.deps.updates ?? null }),
}
