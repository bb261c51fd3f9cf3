import { describe, expect, it } from 'vitest'
import type { CloudSyncStatus } from '../../session/cloudSync/cloudSync'
import { english } from '../../tests/support/english'
import { syncIndicatorOf } from './syncIndicator'

describe('the top bar sync indicator', () => {
  it.each<{ status: CloudSyncStatus; want: string | null; why: string }>([
    { status: 'off', want: null, why: 'sync was never switched on' },
    { status: 'workspace_changed', want: null, why: 'the user opened another workspace; the panel explains' },
    { status: 'waiting', want: 'Sync on', why: 'on, waiting for the workspace or for edits to settle' },
    { status: 'syncing', want: 'Syncing…', why: 'a tick talks to the cloud' },
    { status: 'synced', want: 'Synced', why: 'both sides are equal' },
    { status: 'conflict', want: 'Sync conflict', why: 'the user must choose a copy' },
    { status: 'error', want: 'Sync paused', why: 'the user must switch it on again' },
    { status: 'offline', want: 'Sync paused', why: 'the user must switch it on again once online' },
  ])('$status: $why', ({ status, want }) => {
    const indicator = syncIndicatorOf(status)
    expect(indicator === null ? null : english(indicator.label)).toBe(want)
  })
})
