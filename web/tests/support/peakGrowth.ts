/** Peak of heap plus array buffers while `work` runs, sampled between its awaits; a failure of `work` is ignored. */
export async function peakGrowth(work: () => Promise<unknown>): Promise<number> {
  const used = () => process.memoryUsage().heapUsed + process.memoryUsage().arrayBuffers
  const base = used()
  let peak = base
  const timer = setInterval(() => (peak = Math.max(peak, used())), 1)
  try {
    await work().catch(() => undefined)
  } finally {
    clearInterval(timer)
  }
  return Math.max(peak, used()) - base
}
