// The clock for waiting buttons: ticks every 250 ms while any of `until` lies ahead.
import { useEffect, useState } from 'react'

const TICK_MS = 250

export function useNow(...until: number[]): number {
  const [now, setNow] = useState(() => Date.now())
  const latest = Math.max(0, ...until)
  useEffect(() => {
    if (latest <= Date.now()) return
    const handle = setInterval(() => {
      const at = Date.now()
      setNow(at)
      if (at >= latest) clearInterval(handle)
    }, TICK_MS)
    return () => clearInterval(handle)
  }, [latest])
  return now
}

/** Whole seconds left until `at`, or 0. */
export function secondsLeft(at: number, now: number): number {
  return at > now ? Math.ceil((at - now) / 1000) : 0
}
