import { describe, expect, it } from 'vitest'
import { cloudNotice, cloudNoticeState } from '../../host/services/accountNotices'
import { translate } from '../../engine/i18n'
import { noticeSession } from './accountSession'
import { INITIAL_CLOUD_ACCOUNT, type CloudAccountState } from './cloudAccount'

const USER = { id: 'u1', email: 'a@b.example' }
const account = (patch: Partial<CloudAccountState>): CloudAccountState => ({ ...INITIAL_CLOUD_ACCOUNT, ...patch })

describe('the session the account notice reads', () => {
  it.each([
    { name: 'signed in', host: null, state: account({ status: 'signedIn', user: USER }), want: 'signedIn' },
    { name: 'a call refused for a while keeps the signed-in account', host: null, state: account({ status: 'offline', user: USER, error: 'rate_limited' }), want: 'signedIn' },
    { name: 'out of reach without an account', host: null, state: account({ status: 'offline', error: 'network' }), want: 'signedOut' },
    { name: 'checking', host: null, state: account({ status: 'checking' }), want: 'signedOut' },
    { name: 'signed out', host: null, state: account({ status: 'signedOut' }), want: 'signedOut' },
    { name: 'the host still verifying a sign-in', host: { state: 'provisional' as const }, state: account({ status: 'signedOut' }), want: 'provisional' },
  ])('$name: $want', ({ host, state, want }) => expect(noticeSession(host, state)).toBe(want))

  // A wait the service asked for while the second factor is due: the notice asks for the code, as the
  // account section beside it still shows who is signed in.
  it('a refused code check of a signed-in account asks for the code, not for a sign-in', () => {
    const state = account({ status: 'offline', user: USER, error: 'rate_limited' })
    const name = cloudNoticeState({
      featureEnabled: true,
      session: noticeSession(null, state),
      network: 'online',
      busy: false,
      mfaRequired: true,
      emailUnconfirmed: false,
      expired: false,
      serviceUnavailable: false,
    })
    expect(translate('en', cloudNotice(name).title)).toBe('An authenticator code is needed')
  })
})
