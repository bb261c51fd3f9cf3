// A small in-memory host of the runs and of the rooms whose changes the store commits, and a scripted Worker,
// for their tests. The runs a room stops or starts are the real ones over this host (`calculation`).

import { at, body, planOf, project, row } from '../planner/fixtures'
import type { Plan, Project } from '../../engine/core/model'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import { verify_plan } from '../../engine/core/verify'
import { create_calculation, type Calculation, type CalculationHost, type RunState } from '../../session/calculation'
import type { EditorHost } from '../../session/editor/editorEdits'
import type { FleetHost } from '../../session/fleet/fleetFlow'
import type { TransportHost } from '../../session/transport/transportEdits'
import type { UndoEntry } from '../../session/shared/undoStack'

import { FakeWorker } from './workers'

export class FakeHost implements CalculationHost, EditorHost, FleetHost, TransportHost {
  ws: Workspace
  epoch = 0
  editable = true
  version = 0
  commits: { project: Project; plan: Plan | undefined; reason: string }[] = []
  undo: UndoEntry[] = []
  notices: string[] = []
  runs: RunState[] = []
  selected: string | null = null
  container = 0
  workers: FakeWorker[] = []

  constructor(start: Project, plan?: Plan) {
    this.ws = { version: 1, projects: [start], activeId: start.id, catalog: [], plans: plan ? { [start.id]: plan } : {}, histories: {} }
    this.bumpVersion(start.id)
  }

  readonly createWorker = (): FakeWorker => {
    const worker = new FakeWorker()
    this.workers.push(worker)
    return worker
  }

  get lastWorker(): FakeWorker {
    return this.workers[this.workers.length - 1]!
  }

  private bumpVersion(id: string): void {
    this.version += 1
    this.ws = { ...this.ws, histories: { ...this.ws.histories, [id]: { entries: [], currentId: `v${this.version}` } } }
  }

  /** Replaces the stored plan by a copy: same placements, new object, new history version. */
  storePlan(plan: Plan | undefined): void {
    const plans = { ...this.ws.plans }
    if (plan) plans[this.ws.activeId] = structuredClone(plan)
    else delete plans[this.ws.activeId]
    this.ws = { ...this.ws, plans }
    this.bumpVersion(this.ws.activeId)
  }

  replaceProject(next: Project): void {
    this.ws = { ...this.ws, projects: this.ws.projects.map((p) => (p.id === next.id ? next : p)) }
  }

  workspace = () => this.ws
  activeProject = () => this.ws.projects.find((p) => p.id === this.ws.activeId) ?? this.ws.projects[0]
  workspaceEpoch = () => this.epoch
  can_edit = () => this.editable
  commits_settled = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0))
  async commit_change(next: Project, plan: Plan | undefined, reason: string): Promise<boolean> {
    if (!this.editable) return false
    if (plan !== undefined && !verify_plan(next, plan)) return false
    this.commits.push({ project: next, plan, reason })
    this.replaceProject(next)
    const plans = { ...this.ws.plans }
    if (plan) plans[next.id] = plan
    else delete plans[next.id]
    this.ws = { ...this.ws, plans }
    this.bumpVersion(next.id)
    return true
  }
  async edit_project(patch: Partial<Project>): Promise<boolean> {
    const before = this.activeProject()!
    const merged = { ...before, ...patch }
    for (const key of Object.keys(patch) as (keyof Project)[]) if (patch[key] === undefined) delete merged[key]
    const ok = await this.commit_change(merged, undefined, 'edit')
    if (ok) this.undo.push({ project: before })
    return ok
  }
  push_undo = (entry: UndoEntry) => void this.undo.push(entry)
  notify = (text: string) => void this.notices.push(text)
  publish_run_state = (state: RunState) => void this.runs.push(state)
  /** The shown loading step and the playback, as the store's view keeps them. */
  step: number | 'all' = 'all'
  playing = false
  stop_playback = () => void (this.playing = false)
  show_all_steps = () => void (this.step = 'all')
  select_unit = (unitId: string | null) => void (this.selected = unitId)
  selected_unit = () => this.selected
  shown_container = () => this.container
  show_container = (index: number) => void (this.container = index)
  show_calculated_plan = (shown: Project) => {
    this.step = 'all'
    this.container = Math.min(this.container, Math.max(0, shown.equipment.count - 1))
    this.selected = null
  }
  show_applied_fleet = () => {
    this.container = 0
    this.step = 'all'
    this.selected = null
  }
  editorOpened: boolean[] = []
  show_editor = (build: boolean, unitId: string | null) => {
    this.editorOpened.push(build)
    this.step = 'all'
    this.selected = unitId
  }
  fleetDialog = false
  open_fleet_dialog = () => void (this.fleetDialog = true)
  close_fleet_dialog = () => void (this.fleetDialog = false)
  fleet_dialog_open = () => this.fleetDialog
  usage_event = () => {}
  now = () => Date.UTC(2026, 0, 2)

  /** The real runs over this host, started with its scripted workers. */
  readonly calculation: Calculation = create_calculation(this, { createWorker: () => this.createWorker() })
  stop_runs = () => this.calculation.stop_runs()
  clear_results = () => this.calculation.clear_results()
  calculate_plan = (job: Project) => this.calculation.calculate_plan(job)
  runs_busy = () => this.calculation.state.busy
  optimising = () => this.calculation.state.optimising
}

/** Two boxes side by side on the floor and a third on top of the first. */
export function stackedJob(): { job: Project; plan: Plan } {
  const a = row('a', { quantity: 2 })
  const b = row('b', { length: 50, width: 50, height: 30, weight: 5 })
  const job = project([a, b], { equipment: body() })
  const plan = planOf(job, [at(a, 1, 0, 0, 0, 1), at(a, 2, 100, 0, 0, 2), at(b, 1, 0, 0, 40, 3)])
  return { job, plan }
}

