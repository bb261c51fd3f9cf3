import { describe, expect, it } from 'vitest'
import { createUsageTracker, emit_usage_event, is_sensitive_boot, pdf_milestone, type MeasurementHost } from './usageTracker'

function host(accept: (name: string) => boolean = () => true) {
  const sent: string[] = []
  const h: MeasurementHost & { consent: boolean } = {
    consent: true,
    __stowraMeasure: (name) => {
      sent.push(name)
      return accept(name)
    },
    __stowraMeasurementConsent: () => h.consent,
  }
  return { h, sent }
}

describe('event gate', () => {
  it.each([
    { name: 'plain query', search: '?lang=de', hash: '', want: false },
    { name: 'sign-in code in the query', search: '?code=abc', hash: '', want: true },
    { name: 'token in the fragment', search: '', hash: '#access_token=x&token_type=bearer', want: true },
    { name: 'invitation behind a fragment route', search: '', hash: '#/join?cloudInvite=1', want: true },
    { name: 'a value that only mentions a name', search: '?q=code', hash: '', want: false },
  ])('sensitive start: $name', ({ search, hash, want }) => expect(is_sensitive_boot(search, hash)).toBe(want))

  it.each([
    { name: 'an allowed event the hook takes', event: 'pdf_exported', setup: (h: MeasurementHost) => h, want: true },
    { name: 'a name not on the list', event: 'opened_file', setup: (h: MeasurementHost) => h, want: false },
    { name: 'a sensitive start', event: 'pdf_exported', setup: (h: MeasurementHost) => ({ ...h, __stowraSensitiveBoot: true }), want: false },
    { name: 'no hook', event: 'pdf_exported', setup: () => ({}), want: false },
    { name: 'a hook that answers something other than true', event: 'signup', setup: () => ({ __stowraMeasure: () => 'yes' }), want: false },
    { name: 'a hook that throws', event: 'signup', setup: () => ({ __stowraMeasure: () => { throw new Error('x') } }), want: false },
  ])('$name', ({ event, setup, want }) => expect(emit_usage_event(setup(host().h), event)).toBe(want))
})

describe('milestones', () => {
  it.each([
    { ms: 0, want: 'first_pdf_under_1m' },
    { ms: 59_999, want: 'first_pdf_under_1m' },
    { ms: 60_000, want: 'first_pdf_1_to_3m' },
    { ms: 180_000, want: 'first_pdf_3_to_10m' },
    { ms: 600_000, want: 'first_pdf_over_10m' },
    { ms: -1, want: null },
    { ms: Number.NaN, want: null },
  ])('$ms ms → $want', ({ ms, want }) => expect(pdf_milestone(ms)).toBe(want))

  it('sends each milestone once per page load, across restarts', () => {
    const { h, sent } = host()
    let now = 1_000
    const tracker = createUsageTracker({ host: h, now: () => now })
    const handle = tracker.start('p1')!
    handle.cargoAdded()
    handle.cargoAdded()
    now += 90_000
    handle.pdfSucceeded()
    const again = tracker.start('p1')!
    expect(handle.active).toBe(false)
    again.cargoAdded()
    again.pdfSucceeded()
    expect(sent).toEqual(['first_cargo_added', 'first_pdf_1_to_3m'])
  })

  it('tries a milestone the hook refused again at the next occasion', () => {
    let accept = false
    const { h, sent } = host(() => accept)
    const tracker = createUsageTracker({ host: h, now: () => 0 })
    const handle = tracker.start('p1')!
    handle.cargoAdded()
    accept = true
    handle.cargoAdded()
    handle.cargoAdded()
    expect(sent).toEqual(['first_cargo_added', 'first_cargo_added'])
  })

  it('tracks nothing without consent and ends the handle when consent is withdrawn', () => {
    const { h, sent } = host()
    const tracker = createUsageTracker({ host: h, now: () => 0 })
    h.consent = false
    expect(tracker.start('p1')).toBeNull()
    h.consent = true
    const handle = tracker.start('p1')!
    h.consent = false
    handle.cargoAdded()
    h.consent = true
    handle.cargoAdded()
    expect([handle.active, sent]).toEqual([false, []])
  })

  it('ends the handle on a clock that went backwards, and on stop; serves only the active project', () => {
    const { h, sent } = host()
    let now = 5_000
    const tracker = createUsageTracker({ host: h, now: () => now })
    const handle = tracker.start('p1')!
    expect(tracker.handle_for('p2')).toBeNull()
    expect(tracker.handle_for('p1')).toBe(handle)
    now = 0
    handle.pdfSucceeded()
    expect([handle.active, tracker.handle_for('p1'), sent]).toEqual([false, null, []])
    const next = tracker.start('p1')!
    tracker.stop()
    next.cargoAdded()
    expect([next.active, sent]).toEqual([false, []])
  })
})
