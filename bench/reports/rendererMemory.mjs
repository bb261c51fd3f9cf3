// The peak resident memory of a Chromium page's renderer process through one step (Linux). The peak
// is the kernel's high-water mark (VmHWM), reset before the step; where it cannot be reset, the
// resident size is sampled instead.
import { readFileSync, writeFileSync } from 'node:fs'

const kib = (pid, field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0)

function resetPeak(pid) {
  try {
    writeFileSync(`/proc/${pid}/clear_refs`, '5')
    return true
  } catch {
    return false
  }
}

/** A measuring function: `measure(step)` runs the step and gives its value and the renderers' peak in MiB. */
export function rendererPeak(browser, page) {
  let browserSession
  let pageSession
  return async (step) => {
    browserSession ??= await browser.newBrowserCDPSession()
    pageSession ??= await page.context().newCDPSession(page)
    // What earlier steps left for the collector is not this step's.
    await pageSession.send('HeapProfiler.collectGarbage')
    const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo')
    const renderers = processInfo.filter((p) => p.type === 'renderer').map((p) => p.id)
    if (renderers.length === 0) throw new Error('no renderer process found')
    const reset = renderers.every(resetPeak)
    let sampled = 0
    const sample = () => (sampled = Math.max(sampled, ...renderers.map((pid) => kib(pid, 'VmRSS'))))
    const sampler = reset ? undefined : setInterval(sample, 20)
    try {
      const value = await step()
      sample()
      const peak = reset ? Math.max(...renderers.map((pid) => kib(pid, 'VmHWM'))) : sampled
      return { value, peakMiB: Math.round(peak / 1024) }
    } finally {
      clearInterval(sampler)
    }
  }
}
