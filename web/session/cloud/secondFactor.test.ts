import { afterEach, describe, expect, it, vi } from 'vitest'
import type { CloudPage } from '../../host/services/cloud/cloudPage'
import { HANG, scriptedCloudStore, type CloudAnswer } from '../../tests/support/scriptedCloud'
import { drawAuthenticatorQr } from '../../ui/cloud/account/authenticatorQr'
import { FACTOR_ENABLED, REMOVAL_CONFIRMED } from './secondFactor'

const USER = { id: '11111111-1111-4111-8111-111111111111', email: 'planner@example.com' }
const AUTHENTICATOR = { id: 'f1', factorType: 'totp', status: 'verified', friendlyName: 'Phone' }
const session = (required: boolean) => ({ user: USER, organizations: [], mfa: { required, currentLevel: 'aal1', factors: [AUTHENTICATOR] } })
const ok = (body: unknown = {}): CloudAnswer => ({ status: 200, body })
// What the account's re-checks read: the one a demand starts and the one after a change.
const RECHECK = { 'GET /config': [ok({ enabled: true }), ok({ enabled: true })], 'GET /session': [ok(session(false)), ok(session(false))] }
const WRONG_CODE = 'Не удалось проверить код. Проверьте код и время на устройстве.'
const TRY_LATER = 'Не удалось изменить двухфакторную защиту. Попробуйте позже.'

let opened: { dispose(): void } | null = null
afterEach(() => {
  opened?.dispose()
  opened = null
})

async function signedInStore(answers: Parameters<typeof scriptedCloudStore>[0], options: { required?: boolean; drawQrCode?: (uri: string) => Promise<string> } = {}) {
  const events = new EventTarget()
  const page: CloudPage = { events, storage: null, hidden: () => false, onWake: () => () => {}, onStorage: () => () => {} }
  const cloud = await scriptedCloudStore(
    { 'POST /session': [ok(session(options.required ?? false))], ...answers },
    { page, ...(options.drawQrCode ? { drawQrCode: options.drawQrCode } : {}) },
  )
  opened = cloud
  const { store } = cloud
  store.open_dialog({ kind: 'cloud' })
  store.cloud.sign_in.set_email(USER.email)
  await store.cloud.sign_in.submit('a password')
  expect(store.getState().cloud.account.status).toBe('signedIn')
  const factor = () => store.getState().cloud.secondFactor
  const bodies = (route: string) => cloud.sent.filter((r) => r.route === route).map((r) => r.body)
  return { ...cloud, events, factor, bodies, ops: store.cloud.second_factor }
}

describe('the second factor', () => {
  it.each([
    { typed: '12ab34', code: '1234' },
    { typed: '1234567', code: '123456' },
    { typed: ' 98 76 54 ', code: '987654' },
  ])('the code field keeps digits only, at most six: "$typed"', async ({ typed, code }) => {
    const { ops, factor } = await signedInStore({})
    ops.set_code(typed)
    expect(factor().code).toBe(code)
  })

  it('a demanded code is checked against the authenticator, ends the demand and re-checks the account', async () => {
    const { store, events, ops, factor, bodies, sent } = await signedInStore({ 'POST /mfa/verify': [ok()], ...RECHECK })
    events.dispatchEvent(new CustomEvent('stowra-cloud-mfa-required', { detail: { stepUp: true } }))
    expect(factor()).toMatchObject({ demanded: true, stepUp: true })
    ops.set_code('123456')
    await ops.challenge()
    expect(bodies('POST /mfa/verify')).toEqual([{ factorId: 'f1', code: '123456', expectedUserId: USER.id }])
    expect(factor()).toMatchObject({ demanded: false, stepUp: false, code: '', running: false, error: '' })
    const afterVerify = sent.slice(sent.findIndex((r) => r.route === 'POST /mfa/verify') + 1).map((r) => r.route)
    expect(afterVerify).toEqual(['GET /config', 'GET /session'])
    expect(store.getState().cloud.account.status).toBe('signedIn')
  })

  it('a refused code says so and empties the field', async () => {
    const { ops, factor } = await signedInStore({ 'POST /mfa/verify': [{ status: 400, body: { code: 'mfa_invalid_code' } }] }, { required: true })
    ops.set_code('000000')
    await ops.challenge()
    expect(factor()).toMatchObject({ error: WRONG_CODE, code: '', running: false })
  })

  // The host refuses an answer it cannot read or that is too large, after the call moved the session's
  // epoch; the account is checked again, and the line stays under the prompt for the same account.
  it.each([
    { name: 'members of the wrong type', answer: ok({ reauthenticationRequired: 'yes' }) },
    { name: 'a text instead of a record', answer: ok('<html><body>Bad gateway</body></html>') },
    { name: 'a body the host could not read', answer: { hostError: 'malformed_response' } },
    { name: 'a body over the size limit', answer: { hostError: 'response_too_large' } },
    { name: 'a wait asked for', answer: { status: 429, body: { code: 'rate_limited' }, retryAfterSeconds: 30 } },
  ])('a code check answered with $name says it failed, and the line outlives the account check', async ({ answer }) => {
    const { store, ops, factor } = await signedInStore(
      { 'POST /mfa/verify': [answer], 'GET /config': [ok({ enabled: true }), ok({ enabled: true })], 'GET /session': [ok(session(true)), ok(session(true))] },
      { required: true },
    )
    // The panel checks the account when it opens.
    await store.cloud.check_cloud_account()
    ops.set_code('123456')
    await ops.challenge()
    await vi.waitFor(() => expect(store.getState().cloud.account.status).not.toBe('checking'))
    expect(store.getState().cloud.account.user?.id).toBe(USER.id)
    expect(factor()).toMatchObject({ error: TRY_LATER, code: '', running: false })
  })

  it('connecting an authenticator shows its QR code and secret, and its first code turns the protection on', async () => {
    const enrolment = ok({ id: 'f2', uri: 'otpauth://totp/Stowra:planner?secret=JBSWY3DPEHPK3PXP', secret: 'JBSWY3DPEHPK3PXP' })
    const { ops, factor, bodies } = await signedInStore({ 'POST /mfa/enroll': [enrolment], 'POST /mfa/verify': [ok()], ...RECHECK }, { drawQrCode: drawAuthenticatorQr })
    await ops.connect('  ')
    expect(bodies('POST /mfa/enroll')).toEqual([{ name: 'My authenticator', expectedUserId: USER.id }])
    expect(factor().enrolment).toMatchObject({ id: 'f2', secret: 'JBSWY3DPEHPK3PXP' })
    expect(factor().enrolment?.qr).toMatch(/^data:image\/png;base64,/)
    ops.set_code('123456')
    await ops.finish_enrolment()
    expect(bodies('POST /mfa/verify')).toEqual([{ factorId: 'f2', code: '123456', expectedUserId: USER.id }])
    expect(factor()).toMatchObject({ enrolment: null, code: '', message: FACTOR_ENABLED })
  })

  it('an enrolment whose QR code cannot be drawn still shows the secret', async () => {
    const enrolment = ok({ id: 'f2', uri: 'otpauth://totp/x', secret: 'S' })
    const { ops, factor, bodies } = await signedInStore({ 'POST /mfa/enroll': [enrolment] }, { drawQrCode: () => Promise.reject(new Error('no canvas')) })
    await ops.connect(' Laptop ')
    expect(bodies('POST /mfa/enroll')).toEqual([{ name: 'Laptop', expectedUserId: USER.id }])
    expect(factor()).toMatchObject({ enrolment: { id: 'f2', uri: 'otpauth://totp/x', secret: 'S', qr: null }, error: '' })
  })

  it('a verified factor is removed after a fresh code, and a removal that ends the sign-in says so', async () => {
    const { ops, factor, bodies } = await signedInStore({ 'POST /mfa/verify': [ok()], 'POST /mfa/unenroll': [ok({ reauthenticationRequired: true })], ...RECHECK })
    ops.ask_removal(AUTHENTICATOR)
    ops.set_confirm_last(true)
    ops.set_code('123456')
    await ops.remove(AUTHENTICATOR)
    expect(bodies('POST /mfa/verify')).toEqual([{ factorId: 'f1', code: '123456', expectedUserId: USER.id }])
    expect(bodies('POST /mfa/unenroll')).toEqual([{ factorId: 'f1', expectedUserId: USER.id }])
    expect(factor()).toMatchObject({ removing: null, confirmLast: false, code: '', message: REMOVAL_CONFIRMED })
  })

  it('closing the panel aborts the running operation silently and shows the section afresh', async () => {
    const { store, ops, factor, commands, bodies } = await signedInStore({ 'POST /mfa/verify': [HANG] }, { required: true })
    ops.set_code('123456')
    const challenge = ops.challenge()
    expect(factor().running).toBe(true)
    await vi.waitFor(() => expect(bodies('POST /mfa/verify')).toHaveLength(1))
    store.close_dialog()
    await challenge
    expect(commands).toContain('cloud_abort')
    expect(factor()).toMatchObject({ running: false, code: '', error: '' })
  })

  it('a sign-out shows the section afresh for the next account', async () => {
    const enrolment = ok({ id: 'f2', uri: 'otpauth://totp/x', secret: 'S' })
    const { store, ops, factor } = await signedInStore({ 'POST /mfa/enroll': [enrolment], 'DELETE /session': [ok()] })
    await ops.connect('')
    expect(factor().enrolment).not.toBeNull()
    await store.cloud.sign_out_cloud()
    expect(store.getState().cloud.account.status).toBe('signedOut')
    expect(factor().enrolment).toBeNull()
  })
})
