import { afterEach, describe, expect, it } from 'vitest'
import type { OperationOutcome } from '../../host/services/outcomes'
import { scriptedCloudStore, type CloudAnswer } from '../../tests/support/scriptedCloud'
import { awaits_email_confirmation, BROWSER_FAILED, OTHER_ACCOUNT, RECOVERY_SENT, RESENT, SIGN_IN_PENDING } from './signInForm'

const EMAIL = 'planner@example.com'
const PASSWORD = 'correct horse battery'
const USER = { id: '11111111-1111-4111-8111-111111111111', email: EMAIL }
const SIGNED_IN: CloudAnswer = { status: 200, body: { user: USER, organizations: [] } }
const SIGNED_OUT: CloudAnswer = { status: 200, body: { user: null, organizations: [] } }

const WRONG_CREDENTIALS = 'Не удалось войти или зарегистрироваться. Проверьте почту и пароль.'
const DAILY_LIMIT = 'Дневной лимит облака исчерпан. Попробуйте позже; дополнительных списаний нет.'
const CONFIRM_FIRST = 'Подтвердите почту по ссылке из письма, затем войдите.'

let opened: { dispose(): void } | null = null
afterEach(() => {
  opened?.dispose()
  opened = null
})

async function signInStore(answers: Parameters<typeof scriptedCloudStore>[0], openExternal?: (link: string) => Promise<OperationOutcome>) {
  const clock = { now: 1_000_000 }
  const cloud = await scriptedCloudStore(answers, {
    now: () => clock.now,
    ...(openExternal ? { shellActions: { openExternal, saveManualPdf: async () => ({ status: 'cancelled' }) } } : {}),
  })
  opened = cloud
  const { store } = cloud
  store.open_dialog({ kind: 'cloud' })
  store.cloud.sign_in.set_email(` ${EMAIL} `)
  const form = () => store.getState().cloud.signIn
  const requests = (route: string) => cloud.sent.filter((r) => r.route === route)
  return { ...cloud, clock, form, requests, flow: store.cloud.sign_in }
}

describe('the account waiting for its e-mail to be confirmed', () => {
  it.each([
    { name: 'a registration that sent the confirmation', mode: 'signup' as const, answer: { status: 200, body: { confirmationRequired: true } }, awaits: true },
    { name: 'a sign-in refused until the address is confirmed', mode: 'signin' as const, answer: { status: 403, body: { code: 'email_confirmation_required' } }, awaits: true },
    { name: 'a sign-in with wrong credentials', mode: 'signin' as const, answer: { status: 401, body: { code: 'invalid_credentials' } }, awaits: false },
    { name: 'a sign-in that went through', mode: 'signin' as const, answer: SIGNED_IN, awaits: false },
  ])('$name: $awaits, until the form changes its mode', async ({ mode, answer, awaits }) => {
    const { flow, form } = await signInStore({ 'POST /session': [answer], 'POST /register': [answer] })
    expect(awaits_email_confirmation(form())).toBe(false)
    flow.set_mode(mode)
    await flow.submit(PASSWORD)
    expect(awaits_email_confirmation(form())).toBe(awaits)
    flow.set_mode('signin')
    expect(awaits_email_confirmation(form())).toBe(false)
  })
})

describe('signing in', () => {
  it('sends the trimmed e-mail and the password, signs in, and keeps the password out of the store', async () => {
    const { store, flow, requests } = await signInStore({ 'POST /session': [SIGNED_IN] })
    await flow.submit(PASSWORD)
    expect(requests('POST /session').map((r) => r.body)).toEqual([{ email: EMAIL, password: PASSWORD }])
    expect(store.getState().cloud.account).toMatchObject({ status: 'signedIn', user: USER })
    expect(JSON.stringify(store.getState())).not.toContain(PASSWORD)
  })

  it.each([
    { name: 'a 429 without a retry time waits 60 s', answer: { status: 429, body: { code: 'rate_limited' } }, error: DAILY_LIMIT, waitS: 60, canResend: false },
    { name: 'a 429 waits the time the service asks', answer: { status: 429, body: { code: 'rate_limited' }, retryAfterSeconds: 7 }, error: DAILY_LIMIT, waitS: 7, canResend: false },
    { name: 'wrong credentials say so and do not wait', answer: { status: 401, body: { code: 'invalid_credentials' } }, error: WRONG_CREDENTIALS, waitS: 0, canResend: false },
    { name: 'an unconfirmed e-mail offers to resend it', answer: { status: 403, body: { code: 'email_confirmation_required' } }, error: CONFIRM_FIRST, waitS: 0, canResend: true },
  ])('$name', async ({ answer, error, waitS, canResend }) => {
    const { flow, form, clock, requests } = await signInStore({ 'POST /session': [answer, SIGNED_IN] })
    await flow.submit(PASSWORD)
    expect(form()).toMatchObject({ error, canResend, busy: false, submitAt: waitS > 0 ? clock.now + waitS * 1000 : 0 })
    if (waitS === 0) return
    // The wait holds until its last millisecond, and the form is still shown: nothing more reaches the service.
    clock.now += waitS * 1000 - 1
    await flow.submit(PASSWORD)
    expect(requests('POST /session')).toHaveLength(1)
    clock.now += 1
    await flow.submit(PASSWORD)
    expect(requests('POST /session')).toHaveLength(2)
  })

  it('a sign-in accepted but not confirmed waits for a status check, which does not sign in to another account', async () => {
    const pending: CloudAnswer = { status: 503, body: { code: 'auth_session_pending', expectedUserId: USER.id }, retryAfterSeconds: 5 }
    const { store, flow, form, clock, requests } = await signInStore({ 'POST /session': [pending], 'GET /session': [SIGNED_OUT, SIGNED_IN] })
    await flow.submit(PASSWORD)
    expect(form()).toMatchObject({ pendingId: USER.id, message: SIGN_IN_PENDING, submitAt: clock.now + 5000 })
    await flow.submit(PASSWORD)
    await flow.check_status()
    expect(requests('POST /session')).toHaveLength(1)
    expect(requests('GET /session')).toHaveLength(0)
    clock.now += 5000
    await flow.check_status()
    expect(form()).toMatchObject({ pendingId: USER.id, error: OTHER_ACCOUNT })
    expect(store.getState().cloud.account.user).toBeNull()
    await flow.check_status()
    expect(store.getState().cloud.account).toMatchObject({ status: 'signedIn', user: USER })
    expect(form().pendingId).toBeNull()
  })

  it('a registration that needs a confirmation sends it again to that address, once a minute', async () => {
    const { flow, form, clock, requests } = await signInStore({
      'POST /register': [{ status: 200, body: { confirmationRequired: true } }],
      'POST /email/resend': [{ status: 200, body: {} }, { status: 200, body: {} }],
    })
    flow.set_mode('signup')
    const drops = form().passwordDrops
    await flow.submit(PASSWORD)
    expect(form()).toMatchObject({ mode: 'confirmation', confirmationEmail: EMAIL, passwordDrops: drops + 1 })
    flow.set_email('someone.else@example.com')
    await flow.resend()
    expect(form()).toMatchObject({ message: RESENT, resendAt: clock.now + 60_000 })
    clock.now += 59_999
    await flow.resend()
    clock.now += 1
    await flow.resend()
    expect(requests('POST /email/resend').map((r) => r.body)).toEqual([{ email: EMAIL }, { email: EMAIL }])
  })

  it('a recovery request says instructions were sent, and a mode change clears the lines and drops the password', async () => {
    const { flow, form } = await signInStore({ 'POST /password/recover': [{ status: 200, body: {} }] })
    flow.set_mode('recover')
    await flow.submit('')
    expect(form().message).toBe(RECOVERY_SENT)
    const drops = form().passwordDrops
    flow.set_mode('signin')
    expect(form()).toMatchObject({ mode: 'signin', message: '', error: '', pendingId: null, passwordDrops: drops + 1 })
  })

  it('closing the panel starts the form over, and a late answer of its call is not shown', async () => {
    let answer: (value: CloudAnswer) => void = () => {}
    const late = new Promise<CloudAnswer>((resolve) => (answer = resolve))
    const { store, flow, form } = await signInStore({ 'POST /session': [late] })
    const submit = flow.submit(PASSWORD)
    expect(form().busy).toBe(true)
    store.close_dialog()
    expect(form()).toMatchObject({ busy: false, email: '' })
    answer({ status: 429, body: { code: 'rate_limited' } })
    await submit
    expect(form()).toMatchObject({ error: '', submitAt: 0 })
  })

  it.each([
    { name: 'an opened website says how to come back', outcome: { status: 'ok', delivery: 'durable' } as const, opened: true, error: '' },
    { name: 'a browser that did not open says so', outcome: { status: 'error', code: 'unsupported' } as const, opened: false, error: BROWSER_FAILED },
    { name: 'a cancelled opening says nothing', outcome: { status: 'cancelled' } as const, opened: false, error: '' },
  ])('$name', async ({ outcome, opened, error }) => {
    const links: string[] = []
    const { flow, form } = await signInStore({}, async (link) => {
      links.push(link)
      return outcome
    })
    flow.set_mode('signup')
    await flow.go_to_website('signup')
    expect(links).toEqual(['https://stowra.app/app/?lang=en'])
    expect(form()).toMatchObject({ websiteOpened: opened, error })
  })

  it('the remember choice goes to the desktop cloud and outlasts the form starting over', async () => {
    const { store, flow, form } = await signInStore({})
    flow.set_remember(true)
    store.close_dialog()
    expect(form().remember).toBe(true)
  })
})
