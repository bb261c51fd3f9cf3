import { describe, expect, it } from 'vitest'
import en from '../../assets/i18n/en/platform.json'
import { cloudActionLabels, cloudNotice, cloudNoticeState, type CloudNoticeInput } from './accountNotices'

const english = (text: string) => (en as Record<string, string>)[text] ?? `<untranslated: ${text}>`

const signedOut: CloudNoticeInput = {
  featureEnabled: true,
  session: 'signedOut',
  network: 'online',
  busy: false,
  mfaRequired: false,
  emailUnconfirmed: false,
  expired: false,
  serviceUnavailable: false,
}

describe('cloudNoticeState', () => {
  it.each([
    { why: 'a build without cloud is disabled whatever else holds', input: { featureEnabled: false, session: 'signedIn', network: 'offline' }, want: 'disabled' },
    { why: 'a provisional session is verified even while offline', input: { session: 'provisional', network: 'offline', busy: true }, want: 'verifying' },
    { why: 'a signed-in session with the network away shows offline', input: { session: 'signedIn', network: 'offline' }, want: 'offline' },
    { why: 'a running sign-in request', input: { busy: true, expired: true }, want: 'signingIn' },
    { why: 'signed in and waiting for the second factor', input: { session: 'signedIn', mfaRequired: true }, want: 'totpRequired' },
    { why: 'signed in', input: { session: 'signedIn', serviceUnavailable: true }, want: 'active' },
    { why: 'an unconfirmed address outranks an expired sign-in', input: { emailUnconfirmed: true, expired: true }, want: 'emailUnconfirmed' },
    { why: 'an expired sign-in outranks an unavailable service', input: { expired: true, serviceUnavailable: true }, want: 'expired' },
    { why: 'a silent service', input: { serviceUnavailable: true }, want: 'unavailable' },
    { why: 'nothing special', input: {}, want: 'guest' },
  ])('$want: $why', ({ input, want }) => {
    expect(cloudNoticeState({ ...signedOut, ...input })).toBe(want)
  })
})

describe('cloudNotice', () => {
  it.each([
    { state: 'guest', tone: 'neutral', title: 'Cloud is not connected', actions: ['Sign in', 'Create an account on the website'], dataAccess: false },
    { state: 'offline', tone: 'neutral', title: 'No network connection', actions: ['Retry'], dataAccess: false },
    { state: 'signingIn', tone: 'info', title: 'Signing in…', actions: [], dataAccess: false },
    { state: 'emailUnconfirmed', tone: 'warning', title: 'Email not confirmed yet', actions: ['Sign in'], dataAccess: false },
    { state: 'totpRequired', tone: 'info', title: 'An authenticator code is needed', actions: [], dataAccess: false },
    { state: 'verifying', tone: 'info', title: 'Verifying the sign-in…', actions: ['Check again'], dataAccess: false },
    { state: 'active', tone: 'success', title: 'Cloud is connected', actions: ['Sign out…'], dataAccess: true },
    { state: 'expired', tone: 'warning', title: 'The sign-in has expired', actions: ['Sign in'], dataAccess: false },
    { state: 'unavailable', tone: 'warning', title: 'The service is temporarily unavailable', actions: ['Retry'], dataAccess: false },
    { state: 'disabled', tone: 'neutral', title: 'Sign-in is unavailable', actions: ['Continue on this device'], dataAccess: false },
  ] as const)('$state', ({ state, tone, title, actions, dataAccess }) => {
    const notice = cloudNotice(state)
    expect(notice.state).toBe(state)
    expect(notice.tone).toBe(tone)
    expect(english(notice.title)).toBe(title)
    expect(english(notice.detail)).not.toMatch(/^<untranslated/)
    expect(notice.actions.map((a) => english(cloudActionLabels[a]))).toEqual(actions)
    expect(notice.dataAccess).toBe(dataAccess)
  })

  it('hands out its own copy of the actions', () => {
    cloudNotice('guest').actions.push('retry')
    expect(cloudNotice('guest').actions).toEqual(['signIn', 'signUp'])
  })

  it('explains that the offline state is not a password error', () => {
    expect(english(cloudNotice('offline').detail)).toBe(
      'Cloud is unavailable while there is no network. This is not a password error. Local work and files are not affected.',
    )
  })
})
