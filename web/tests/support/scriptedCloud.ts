// The desktop's cloud over a scripted host: the real performer, session coordinator and account that
// install_desktop_cloud builds, with `cloud_request` answered per route from a queue ("POST /session") and
// every request recorded. An answer of `HANG` comes only as the host's answer to an abort (the call's
// `cloud_abort`), as the real host's does, so a case can abort the call waiting for it; a promise of an
// answer comes when the case resolves it. An answer with `hostError` is the host's own failure of the call
// (an answer it could not read, one over its size limit). As the real host does, every cookie-authority
// call other than a GET moves the session's epoch when it is admitted, whether it then succeeds or not.
// The store is the test store over that port; `dispose` uninstalls the performer and stops the slice.
import type { DesktopBridge } from '../../host/contract/commandMap'
import type { CloudSessionState } from '../../host/contract/hostTypes'
import type { CloudPage } from '../../host/services/cloud/cloudPage'
import { check_cloud_route } from '../../host/services/cloud/cloudRoute'
import { install_desktop_cloud } from '../../session/cloud/installDesktopCloud'
import type { PlannerDeps } from '../../session/store/store'
import { FakeRecoveryStore } from './fakeRecoveryStore'
import { testStore } from './testStore'

export const HANG = 'hang'
export type CloudAnswer =
  | {
      status: number
      body: unknown
      retryAfterSeconds?: number
    }
  | { hostError: string }

const RECORD: CloudSessionState = { epoch: 1, state: 'signedOut', userId: null, expectedUserId: null, remembered: false, storage: 'none', jarExpiresAt: null, busy: false }

// The host's record after an answer: a sign-in that named its user signs the record in, a sign-out signs it out.
function sessionAfter(record: CloudSessionState, route: string, answer: { status: number; body: unknown }): CloudSessionState {
  if (answer.status < 200 || answer.status > 299) return record
  if (route === 'DELETE /session') return { ...record, state: 'signedOut', userId: null }
  const user = (answer.body as { user?: { id?: unknown } } | null)?.user
  if ((route === 'POST /session' || route === 'POST /register') && typeof user?.id === 'string') return { ...record, state: 'signedIn', userId: user.id }
  return record
}

export async function scriptedCloudStore(answers: Record<string, (CloudAnswer | Promise<CloudAnswer> | typeof HANG)[]>, deps: Partial<PlannerDeps> & { drawQrCode?: (uri: string) => Promise<string>; page?: CloudPage } = {}) {
  const sent: { route: string; body: unknown }[] = []
  const commands: string[] = []
  const hanging = new Map<string, () => void>()
  let record = RECORD
  const bridge = {
    invoke: async (command: string, input?: { requestId?: string; method?: string; path?: string; body?: unknown }) => {
      commands.push(command)
      if (command === 'cloud_session') return record
      if (command === 'cloud_abort') {
        hanging.get(input?.requestId ?? '')?.()
        return { ok: true, value: null }
      }
      if (command !== 'cloud_request') throw new Error(`unscripted command ${command}`)
      const route = `${input?.method} ${input?.path}`
      sent.push({ route, body: input?.body })
      const answer = answers[route]?.shift()
      if (answer === undefined) throw new Error(`unscripted cloud request ${route}`)
      if (check_cloud_route(input?.path, input?.method ?? '')?.rule.cookieAuthority && input?.method !== 'GET') record = { ...record, epoch: record.epoch + 1 }
      if (answer === HANG) return new Promise((resolve) => hanging.set(input?.requestId ?? '', () => resolve({ ok: false, cancelled: true })))
      const answered = await answer
      if ('hostError' in answered) return { ok: false, error: { code: answered.hostError } }
      record = sessionAfter(record, route, answered)
      return { ok: true, value: { ...answered, epoch: record.epoch, session: record } }
    },
    listen: async () => async () => {},
  } as unknown as DesktopBridge
  const port = await install_desktop_cloud(bridge)
  const { drawQrCode, page, ...rest } = deps
  const store = testStore(new FakeRecoveryStore(), {
    cloud: { port, page: page ?? null, storage: null, online: () => true, ...(drawQrCode ? { drawQrCode } : {}) },
    ...rest,
  })
  return {
    store,
    sent,
    commands,
    dispose() {
      store.cloud.dispose()
      port.dispose()
    },
  }
}
