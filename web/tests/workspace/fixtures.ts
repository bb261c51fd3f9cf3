// Small valid records for the workspace layer's tests and benchmark.
import { at, planOf, project as coreProject, row } from '../planner/fixtures'
import { DEFAULT_PREFERENCES, type Plan, type Project } from '../../engine/core'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import { default_ai_settings } from '../../engine/workspace/personalAiSettings'
import { empty_ai_conversations } from '../../engine/workspace/personalAiConversations'
import type { WorkspaceSnapshot } from '../../engine/workspace/snapshot'

export const FIXED_TIME = '2026-03-01T10:00:00.000Z'
export const WORKSPACE_ID = '0b5c2f0e-7a3d-4c55-9f51-2d7d1f6a9e10'

/** A project of two boxes and its valid plan, both units on the floor. */
export function projectWithPlan(id = 'p1', overrides: Partial<Project> = {}): { project: Project; plan: Plan } {
  const box = row('a', { quantity: 2 })
  const project = coreProject([box], { id, ...overrides })
  return { project, plan: planOf(project, [at(box, 1, 0, 0, 0, 1), at(box, 2, 100, 0, 0, 2)]) }
}

export function workspaceOf(projects: Project[], plans: Record<string, Plan> = {}): Workspace {
  return { version: 1, projects, activeId: projects[0]!.id, catalog: [], plans }
}

export function snapshotOf(workspace: Workspace, overrides: Partial<WorkspaceSnapshot> = {}): WorkspaceSnapshot {
  return {
    format: 'vessora-workspace',
    schemaVersion: 1,
    workspaceId: WORKSPACE_ID,
    createdAt: FIXED_TIME,
    updatedAt: FIXED_TIME,
    workspace,
    preferences: { language: 'en', view: DEFAULT_PREFERENCES.view },
    personalAI: { settings: default_ai_settings(), conversations: empty_ai_conversations() },
    ...overrides,
  }
}

/** A snapshot of one project with its plan. */
export function sampleSnapshot(): WorkspaceSnapshot {
  const { project, plan } = projectWithPlan()
  return snapshotOf(workspaceOf([project], { [project.id]: plan }))
}
