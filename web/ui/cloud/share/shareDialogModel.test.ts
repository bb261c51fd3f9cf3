import { describe, expect, it } from 'vitest'
import { PLAN_NOT_CURRENT } from '../../../session/cloudShare/shareTexts'
import { create_block, expiry_days, type CreateContext } from './shareDialogModel'
import { SHARE } from './shareDialogTexts'

describe('the validity typed in', () => {
  it.each([
    { text: '30', want: 30 },
    { text: '1', want: 1 },
    { text: '365', want: 365 },
    { text: '0', want: null },
    { text: '366', want: null },
    { text: '', want: null },
    { text: '7.5', want: null },
    { text: ' 7', want: null },
  ])('"$text" is $want', ({ text, want }) => expect(expiry_days(text)).toBe(want))
})

describe('why "Create link" is off', () => {
  const ready: CreateContext = { busy: false, loaded: true, canCreate: true, source: 'current', chosen: true, expiryValid: true }
  it.each([
    { name: 'all set: nothing to say', c: ready, want: null },
    { name: 'an operation runs', c: { ...ready, busy: true, canCreate: false }, want: null },
    { name: 'the list is still loading', c: { ...ready, loaded: false, chosen: false }, want: null },
    { name: 'a role that may not create', c: { ...ready, canCreate: false }, want: SHARE.roleCannotCreate },
    { name: 'the open project has no current plan', c: { ...ready, chosen: false }, want: PLAN_NOT_CURRENT },
    { name: 'no project file read yet', c: { ...ready, source: 'file' as const, chosen: false }, want: SHARE.chooseProjectFile },
    { name: 'a validity out of range, which its field explains', c: { ...ready, expiryValid: false }, want: null },
  ])('$name', ({ c, want }) => expect(create_block(c)).toBe(want))
})
