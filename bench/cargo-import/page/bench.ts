// Imports one served file the way the import dialog does and reports the time and the peak
// JS heap, sampled between the import's awaits.
import { import_cargo_table } from '../../../web/engine/io/cargoTable'

interface Outcome {
  ms: number
  peakHeapBytes: number
  rows?: number
  error?: string
}

const heap = () => (performance as unknown as { memory: { usedJSHeapSize: number } }).memory.usedJSHeapSize

async function importFile(url: string): Promise<Outcome> {
  const blob = await (await fetch(url)).blob()
  const file = new File([blob], url)
  let peak = heap()
  const timer = setInterval(() => (peak = Math.max(peak, heap())), 1)
  const started = performance.now()
  try {
    const rows = await import_cargo_table(file)
    return { ms: performance.now() - started, peakHeapBytes: Math.max(peak, heap()), rows: rows.length }
  } catch (error) {
    return { ms: performance.now() - started, peakHeapBytes: Math.max(peak, heap()), error: String((error as Error).message) }
  } finally {
    clearInterval(timer)
  }
}

Object.assign(window, { __import: importFile, __ready: true })
