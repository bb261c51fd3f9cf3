// The clock for waiting buttons: ticks every 250 ms while any of `until` lies ahead.
import { useEffect, useState } from 'react'

const TICK_MS = 250

export function useNow(...until: number[]): number {
  const [now, setNow] = useState(() => Date.now())
  const latest = Math.max(0, ...until)
  useEffect(() => {
    const tick = () => {
      const at = Date.now()
      setNow(at)
      return at
    }
    // The clock may have stood still since the last wait: start from now, not from then.
    if (tick() >= latest) return
    const handle = setInterval(() => {
      if (tick() >= latest) clearInterval(handle)
    }, TICK_MS)
    return () => clearInterval(handle)
  }, [latest])
  return now
}

/** Whole seconds left until `at`, or 0. */
export function secondsLeft(at: number, now: number): number {
  return at > now ? Math.ceil((at - now) / 1000) : 0
}
