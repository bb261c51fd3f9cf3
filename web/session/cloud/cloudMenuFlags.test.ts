import { describe, expect, it } from 'vitest'
import { INITIAL_CLOUD_ACCOUNT, type CloudAccountState } from './cloudAccount'
import { cloudMenuFlags } from './cloudMenuFlags'

const USER = { id: 'u1', email: 'a@b.example' }
const account = (patch: Partial<CloudAccountState>): CloudAccountState => ({ ...INITIAL_CLOUD_ACCOUNT, ...patch })

describe('the native menu cloud flags', () => {
  it.each([
    { name: 'signed out: sign in is offered', state: account({ status: 'signedOut' }), want: { cloudEnabled: true, hasCloudSession: false } },
    { name: 'still checking: sign in is offered', state: account({ status: 'checking' }), want: { cloudEnabled: true, hasCloudSession: false } },
    { name: 'signed in: sign out is offered', state: account({ status: 'signedIn', user: USER }), want: { cloudEnabled: true, hasCloudSession: true } },
    { name: 'offline with the account kept: still a session', state: account({ status: 'offline', user: USER }), want: { cloudEnabled: true, hasCloudSession: true } },
    { name: 'offline without an account: no session', state: account({ status: 'offline' }), want: { cloudEnabled: true, hasCloudSession: false } },
    { name: 'a service that is not configured turns both off', state: account({ status: 'unconfigured' }), want: { cloudEnabled: false, hasCloudSession: false } },
  ])('$name', ({ state, want }) => expect(cloudMenuFlags({ account: state })).toEqual(want))
})
