import { describe, expect, it } from 'vitest'
import { CloudError } from '../../host/contract/cloudError'
import { mfaOf, removable, secondFactorFailure, type Factor } from './factors'

const session = (mfa: unknown) => ({ user: null, organizations: [], mfa })
const totp = (id: string, status = 'verified'): Factor => ({ id, factorType: 'totp', status })
const phone: Factor = { id: 'p', factorType: 'phone', status: 'verified' }

describe('mfaOf', () => {
  it.each([
    { name: 'no second factor set up', mfa: undefined, required: false, ids: [] },
    { name: 'required at the first level', mfa: { required: true, currentLevel: 'aal1', factors: [totp('a')] }, required: true, ids: ['a'] },
    { name: 'required, already answered at the second level', mfa: { required: true, currentLevel: 'aal2', factors: [totp('a')] }, required: false, ids: ['a'] },
    { name: 'a factor without an id is left out', mfa: { required: false, factors: [totp('a'), { factorType: 'totp' }, null] }, required: false, ids: ['a'] },
    { name: 'factors that are no list', mfa: { required: true, factors: 'a' }, required: true, ids: [] },
  ])('$name', ({ mfa, required, ids }) => {
    const read = mfaOf(session(mfa))
    expect({ required: read.required, ids: read.factors.map((f) => f.id) }).toEqual({ required, ids })
  })
})

describe('removable', () => {
  it.each([
    { name: 'the only factor', factor: totp('a'), factors: [totp('a')], want: true },
    { name: 'the only authenticator beside a phone', factor: totp('a'), factors: [totp('a'), phone], want: false },
    { name: 'one of two authenticators beside a phone', factor: totp('a'), factors: [totp('a'), totp('b'), phone], want: true },
    { name: 'an unconfirmed authenticator', factor: totp('u', 'unverified'), factors: [totp('a'), totp('u', 'unverified'), phone], want: true },
    { name: 'the phone itself', factor: phone, factors: [totp('a'), phone], want: true },
  ])('$name: $want', ({ factor, factors, want }) => expect(removable(factor, factors)).toBe(want))
})

describe('secondFactorFailure', () => {
  const WRONG_CODE = 'Не удалось проверить код. Проверьте код и время на устройстве.'
  const GENERAL = 'Не удалось изменить двухфакторную защиту. Попробуйте позже.'
  it.each([
    { name: 'a wrong code', error: new CloudError(400, 'mfa_invalid_code'), verifying: false, want: WRONG_CODE },
    { name: 'a refused check of a code', error: new CloudError(400, 'bad_request'), verifying: true, want: WRONG_CODE },
    { name: 'a refused change without a code', error: new CloudError(400, 'bad_request'), verifying: false, want: GENERAL },
    { name: 'another kind of factor enabled', error: new CloudError(422, 'mfa_unsupported_factor'), verifying: true, want: 'Сначала настройте другой TOTP-аутентификатор: другие включённые факторы этот интерфейс не поддерживает.' },
    { name: 'no cloud error at all', error: new Error('network'), verifying: true, want: GENERAL },
  ])('$name', ({ error, verifying, want }) => expect(secondFactorFailure(error, verifying)).toBe(want))
})
