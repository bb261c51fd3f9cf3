import { describe, expect, it } from 'vitest'
import { drawn_placements, playback_group_size, playback_start, playback_tick, step_by } from './playback'

describe('playback', () => {
  it.each([
    { units: 1, want: 1 },
    { units: 500, want: 1 },
    { units: 501, want: 11 },
    { units: 1200, want: 24 },
    { units: 2500, want: 50 },
  ])('plays $units units in groups of $want', ({ units, want }) => expect(playback_group_size(units)).toBe(want))

  it('replays 1,200 units in 50 ticks and stops on the last step', () => {
    let state = { step: playback_start('all', 1200), playing: true }
    let ticks = 0
    while (state.playing) {
      state = playback_tick(state.step, 1200)
      ticks += 1
    }
    expect([ticks, state.step]).toEqual([50, 1200])
  })

  it.each([
    { name: 'from all', step: 'all' as const, want: 0 },
    { name: 'from the last step', step: 30, want: 0 },
    { name: 'from the middle', step: 12, want: 12 },
  ])('starts $name at $want', ({ step, want }) => expect(playback_start(step, 30)).toBe(want))

  it('moves by one within 0 and the unit count', () => {
    expect([step_by(0, -1, 5), step_by('all', 1, 5), step_by(2, 1, 5)]).toEqual([0, 5, 3])
  })

  it('draws only the units up to the shown step', () => {
    const list = [{ step: 1 }, { step: 2 }, { step: 3 }]
    expect(drawn_placements(list, 2)).toEqual([{ step: 1 }, { step: 2 }])
    expect(drawn_placements(list, 'all')).toHaveLength(3)
  })
})
