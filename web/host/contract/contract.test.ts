import { describe, expect, it } from 'vitest'
import { isContractCompatible } from './contract'

describe('isContractCompatible against the page contract 1.6.0', () => {
  it.each([
    { host: '1.6.0', accepted: true, why: 'the same contract' },
    { host: '1.6.7', accepted: true, why: 'a newer patch' },
    { host: '1.6.10', accepted: true, why: 'a patch compared as a number, not as text' },
    { host: '1.9.0', accepted: true, why: 'a newer minor' },
    { host: '1.10.0', accepted: true, why: 'a minor compared as a number, not as text' },
    { host: '1.7.0', accepted: true, why: 'a newer minor with a lower patch' },
    { host: '01.6.0', accepted: true, why: 'a leading zero is read by its number' },
    { host: '1.5.99', accepted: false, why: 'an older minor' },
    { host: '1.5.9', accepted: false, why: 'an older minor' },
    { host: '2.0.0', accepted: false, why: 'another major' },
    { host: '0.6.0', accepted: false, why: 'an older major' },
    { host: '1.6', accepted: false, why: 'two parts' },
    { host: '1.6.0.1', accepted: false, why: 'four parts' },
    { host: 'v1.6.0', accepted: false, why: 'a prefix letter' },
    { host: '1.6.0-beta', accepted: false, why: 'a suffix' },
    { host: ' 1.6.0', accepted: false, why: 'surrounding white space' },
    { host: '1.6.0\n', accepted: false, why: 'a trailing line break' },
    { host: '1..0', accepted: false, why: 'an empty group' },
    { host: '1.6.99999999999999999999', accepted: false, why: 'a group beyond a safe integer' },
    { host: '１.6.0', accepted: false, why: 'non-ASCII digits' },
    { host: 160, accepted: false, why: 'not a text' },
    { host: null, accepted: false, why: 'no contract at all' },
  ])('$host: $why', ({ host, accepted }) => {
    expect(isContractCompatible(host)).toBe(accepted)
  })

  it('compares against another page contract when given one', () => {
    expect(isContractCompatible('1.6.0', '1.7.0')).toBe(false)
    expect(isContractCompatible('1.7.2', '1.7.1')).toBe(true)
    expect(isContractCompatible('1.7.2', 'bad')).toBe(false)
  })
})
