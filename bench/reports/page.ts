// The reports benchmark's page: window.__bench plans the benchmark projects with the real solver, then
// builds each report as the page makes it, fonts already loaded once by a warm-up report. The driver
// measures the page's process around each step.
import '../../web/engine/core/zodSetup'
import { plan_fingerprint } from '../../web/engine/core/fingerprint'
import type { Plan, Project } from '../../web/engine/core/model'
import { solve_plan } from '../../web/engine/solvers/solvePlan'
import { build_loading_instructions } from '../../web/ui/reports/loadingInstructions'
import { build_loading_plan } from '../../web/ui/reports/loadingPlan'
import { body, project, row } from '../../web/tests/planner/fixtures'

export type InstructionsCase = 'instructions480' | 'instructions2500'

declare global {
  interface Window {
    __bench: {
      prepare(): Promise<void>
      instructions(which: InstructionsCase): Promise<{ ms: number; bytes: number; units: number; vehicles: number; stages: number }>
      plan(): Promise<number>
      peakHeapBytes(): number
      chineseFontFetched(): boolean
    }
  }
}

function planned(p: Project): { project: Project; plan: Plan } {
  const plan = solve_plan(p)
  return { project: p, plan: { ...plan, fingerprint: plan_fingerprint(p) } }
}

const heap = () => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0

let cases: Record<InstructionsCase, { project: Project; plan: Plan }> | undefined
let fleet: { project: Project; plan: Plan } | undefined
let peak = 0
let sampler: ReturnType<typeof setInterval> | undefined

window.__bench = {
  async prepare() {
    // 480 boxes of 15 cm in the demo's van: 80 stages of 6 units, each with its two views side by side;
    // 2,500 cartons in two trailers: the compact form.
    const demoVan = body({ name: 'Van', length: 420, width: 210, height: 220, doorWidth: 200, doorHeight: 210, payload: 1000, count: 1 })
    const trailer = body({ name: 'Trailer', length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 270, payload: 30000, count: 2 })
    cases = {
      instructions480: planned(project([row('box', { name: 'Box', length: 15, width: 15, height: 15, quantity: 480, weight: 1 })], { name: 'Instructions benchmark', reference: 'BENCH-480', equipment: demoVan })),
      instructions2500: planned(project([row('carton', { name: 'Carton', length: 40, width: 40, height: 30, quantity: 2500, weight: 9 })], { name: 'Instructions benchmark', reference: 'BENCH-2500', equipment: trailer })),
    }
    const van = body({ name: 'Van', length: 400, width: 200, height: 200, doorWidth: 200, doorHeight: 200, payload: 3000, count: 10 })
    fleet = planned(project([row('box', { name: 'Box', length: 60, width: 40, height: 40, quantity: 400, weight: 15 })], { name: 'Plan benchmark', reference: 'BENCH-10', equipment: van }))
    await build_loading_plan(fleet.project, fleet.plan, 'en')
  },
  async instructions(which) {
    const big = cases![which]
    if (which === 'instructions2500') {
      peak = heap()
      sampler = setInterval(() => (peak = Math.max(peak, heap())), 20)
    }
    let stages = 0
    const started = performance.now()
    const doc = await build_loading_instructions(big.project, big.plan, 'en', { onProgress: (p) => (stages = p.total) })
    // As the delivery does: the document's bytes.
    const bytes = doc.output('arraybuffer').byteLength
    return {
      ms: performance.now() - started,
      bytes,
      units: big.plan.placements.length,
      vehicles: new Set(big.plan.placements.map((p) => p.container)).size,
      stages,
    }
  },
  async plan() {
    const started = performance.now()
    await build_loading_plan(fleet!.project, fleet!.plan, 'en')
    const ms = performance.now() - started
    clearInterval(sampler)
    peak = Math.max(peak, heap())
    return ms
  },
  peakHeapBytes: () => peak,
  chineseFontFetched: () => performance.getEntriesByType('resource').some((e) => e.name.endsWith('/fonts/ReportChinese.ttf')),
}
