import { describe, expect, it } from 'vitest'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import type { CloudPage } from '../../host/services/cloud/cloudPage'
import { ACCOUNT_DELETED, SESSION_REFRESHED, SHARE_NEEDS_CLOUD } from './cloudSlice'

function storeWithPage() {
  const events = new EventTarget()
  const page: CloudPage = { events, storage: null, hidden: () => false, onWake: () => () => {}, onStorage: () => () => {} }
  const store = testStore(new FakeRecoveryStore(), { cloud: { port: null, page, storage: null, online: () => true } })
  return { store, events }
}

describe('the cloud window events, heard by the store', () => {
  it.each([
    { name: 'a change refused after a session refresh says to repeat it', event: new Event('stowra-cloud-retry-required'), notice: SESSION_REFRESHED, dialog: null },
    { name: 'an account deleted says the local data stays', event: new Event('stowra-cloud-account-deleted'), notice: ACCOUNT_DELETED, dialog: null },
    { name: 'the share action opens the panel to sign in', event: new CustomEvent('stowra-open-cloud', { detail: 'share' }), notice: null, dialog: { kind: 'cloud', reason: SHARE_NEEDS_CLOUD } },
    { name: 'a plain request opens the panel', event: new Event('stowra-open-cloud'), notice: null, dialog: { kind: 'cloud' } },
  ])('$name', ({ event, notice, dialog }) => {
    const { store, events } = storeWithPage()
    events.dispatchEvent(event)
    expect(store.getState().notice?.text ?? null).toBe(notice)
    expect(store.getState().view.dialog).toEqual(dialog)
  })

  it('a call that needs a fresh second factor opens the panel for it until the factor is given', () => {
    const { store, events } = storeWithPage()
    events.dispatchEvent(new CustomEvent('stowra-cloud-mfa-required', { detail: { stepUp: true } }))
    expect(store.getState().view.dialog).toEqual({ kind: 'cloud' })
    expect(store.getState().cloud.secondFactor).toMatchObject({ demanded: true, stepUp: true })
    store.cloud.second_factor_done()
    expect(store.getState().cloud.secondFactor).toMatchObject({ demanded: false, stepUp: false })
  })

  it('sharing while signed out raises the request for the panel and says why', () => {
    const { store } = storeWithPage()
    store.cloud.share_plan()
    expect(store.getState().view.dialog).toEqual({ kind: 'cloud', reason: SHARE_NEEDS_CLOUD })
    expect(store.getState().notice?.text).toBe(SHARE_NEEDS_CLOUD)
  })
})
