// The reports benchmark's page: window.__bench.run() plans the two benchmark projects with the real
// solver, then times the loading instructions (2,500 units in 2 vehicles) and the loading plan (10
// vehicles) as the page makes them, fonts already loaded once by a warm-up report.
import '../../web/engine/core/zodSetup'
import { plan_fingerprint } from '../../web/engine/core/fingerprint'
import type { Plan, Project } from '../../web/engine/core/model'
import { solve_plan } from '../../web/engine/solvers/solvePlan'
import { build_loading_instructions } from '../../web/ui/reports/loadingInstructions'
import { build_loading_plan } from '../../web/ui/reports/loadingPlan'
import { body, project, row } from '../../web/tests/planner/fixtures'

declare global {
  interface Window {
    __bench: { run(): Promise<{ instructions2500Ms: number; plan10Ms: number; instructions2500Bytes: number; peakHeapBytes: number; units: number; vehicles: number; stages: number; chineseFontFetched: boolean }> }
  }
}

function planned(p: Project): { project: Project; plan: Plan } {
  const plan = solve_plan(p)
  return { project: p, plan: { ...plan, fingerprint: plan_fingerprint(p) } }
}

const heap = () => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0

window.__bench = {
  async run() {
    const trailer = body({ name: 'Trailer', length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 270, payload: 30000, count: 2 })
    const big = planned(project([row('carton', { name: 'Carton', length: 40, width: 40, height: 30, quantity: 2500, weight: 9 })], { name: 'Instructions benchmark', reference: 'BENCH-2500', equipment: trailer }))
    const van = body({ name: 'Van', length: 400, width: 200, height: 200, doorWidth: 200, doorHeight: 200, payload: 3000, count: 10 })
    const fleet = planned(project([row('box', { name: 'Box', length: 60, width: 40, height: 40, quantity: 400, weight: 15 })], { name: 'Plan benchmark', reference: 'BENCH-10', equipment: van }))
    await build_loading_plan(fleet.project, fleet.plan, 'en')
    let peak = heap()
    const sampler = setInterval(() => (peak = Math.max(peak, heap())), 20)
    let stages = 0
    const started = performance.now()
    const doc = await build_loading_instructions(big.project, big.plan, 'en', { onProgress: (p) => (stages = p.total) })
    const bytes = doc.output('arraybuffer').byteLength
    const instructions2500Ms = performance.now() - started
    const planStarted = performance.now()
    await build_loading_plan(fleet.project, fleet.plan, 'en')
    const plan10Ms = performance.now() - planStarted
    clearInterval(sampler)
    peak = Math.max(peak, heap())
    const chineseFontFetched = performance.getEntriesByType('resource').some((e) => e.name.endsWith('/fonts/ReportChinese.ttf'))
    return {
      instructions2500Ms,
      plan10Ms,
      instructions2500Bytes: bytes,
      peakHeapBytes: peak,
      units: big.plan.placements.length,
      vehicles: new Set(big.plan.placements.map((p) => p.container)).size,
      stages,
      chineseFontFetched,
    }
  },
}
