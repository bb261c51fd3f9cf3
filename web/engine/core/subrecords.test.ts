import { describe, expect, it } from 'vitest'
import { axle_model_messages, default_axle_model, default_tractor_model } from './axleModel'
import { balance_profile_messages, default_balance_profile } from './balanceProfile'
import { body } from '../../tests/planner/fixtures'
import * as M from './messages'
import { new_securing_case, new_securing_cases, securing_messages } from './securingRecord'

describe('axle model', () => {
  it('places the default supports', () => {
    expect(default_axle_model()).toMatchObject({ kind: 'semitrailer', frontSupportX: 136, rearSupportX: 1088 })
    expect(default_axle_model('rigid', 605)).toMatchObject({ frontSupportX: 0, rearSupportX: 484 })
    expect(default_axle_model('trailer', Number.NaN)).toMatchObject({ rearSupportX: 1088 })
  })
  it.each([
    { name: 'the default', model: default_axle_model(), want: [] },
    { name: 'a semitrailer with a tractor', model: { ...default_axle_model(), tractor: default_tractor_model() }, want: [] },
    { name: 'a rigid body with a tractor', model: { ...default_axle_model('rigid'), tractor: default_tractor_model() }, want: [M.TRACTOR_ONLY_SEMITRAILER] },
    { name: 'supports 0.001 apart', model: { ...default_axle_model(), frontSupportX: 100, rearSupportX: 100.001 }, want: [M.REAR_SUPPORT_BEHIND_FRONT] },
    { name: 'a zero limit', model: { ...default_axle_model(), frontLimit: 0 }, want: [M.INVALID_AXLE_MODEL] },
    { name: 'a missing member', model: { kind: 'rigid' }, want: [M.INVALID_AXLE_MODEL] },
  ])('$name', ({ model, want }) => expect(axle_model_messages(model)).toEqual(want))
})

describe('container balance profile', () => {
  const sea = body({ preset: '40hc', length: 1203, width: 235, height: 269 })
  it.each([
    { name: 'CTU on a sea container', profile: default_balance_profile(), b: sea, want: [] },
    { name: 'CTU on a custom body', profile: default_balance_profile(), b: body(), want: [M.CTU_PROFILE_SEA_ONLY] },
    { name: 'custom limits on a custom body', profile: default_balance_profile('custom'), b: body(), want: [] },
    { name: 'a tare centre beyond the length', profile: { ...default_balance_profile('custom'), tareCenter: { x: 601, y: null, z: null } }, b: body(), want: [M.TARE_CENTER_OUTSIDE] },
    { name: 'a half-mass limit under 50', profile: { ...default_balance_profile('custom'), limits: { ...(default_balance_profile('custom') as { limits: object }).limits, halfMassPercent: 40 } }, b: body(), want: [M.INVALID_BALANCE_PROFILE] },
    { name: 'CTU with custom members', profile: { ...default_balance_profile(), reference: '' }, b: sea, want: [M.INVALID_BALANCE_PROFILE] },
  ])('$name', ({ profile, b, want }) => expect(balance_profile_messages(profile, b)).toEqual(want))
})

describe('securing record', () => {
  it('accepts a new record with a new case and refuses a repeated case id', () => {
    const record = new_securing_cases()
    record.cases.push(new_securing_case('a:1'))
    expect(securing_messages(record)).toEqual([])
    record.cases.push({ ...record.cases[0]! })
    expect(securing_messages(record)).toEqual([M.INVALID_SECURING_DATA])
  })
  it('refuses an angle above 90 degrees and a NUL in a text', () => {
    const record = new_securing_cases()
    const c = new_securing_case('a:1')
    record.cases.push({ ...c, restraint: { ...c.restraint, angleDegrees: 91 } })
    expect(securing_messages(record)).toEqual([M.INVALID_SECURING_DATA])
    record.cases[0] = { ...c, name: 'a\u0000b' }
    expect(securing_messages(record)).toEqual([M.INVALID_SECURING_DATA])
  })
})
