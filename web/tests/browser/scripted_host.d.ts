// Types of the scripted host double (scripted_host.js) for the suites that import it.
import type { HostRuntime } from '../../host/bridge/hostRuntime'

export interface ScriptedAnswer {
  reply?: unknown
  frame?: { header: unknown; payload?: string | number[] }
  refuse?: string
  hang?: boolean
  delayMs?: number
  held?: boolean
  emit?: { event: string; payload: unknown }[]
}

export interface ScriptedHostConfig {
  commands?: Record<string, ScriptedAnswer | ScriptedAnswer[]>
}

export interface ScriptedCall {
  command: string
  args?: unknown
  frame?: { header: unknown; payload: number[] }
}

export interface ScriptedHost extends HostRuntime {
  calls: ScriptedCall[]
  emit(event: string, payload: unknown): number
  deliverEvent(message: { event: string; id: number; handler: number; payload: unknown }): boolean
  listenerCount(event: string): number
  release(command: string): void
  hold(command: string): void
  script(command: string, answer: ScriptedAnswer | ScriptedAnswer[]): void
}

declare global {
  var createScriptedHost: (config?: ScriptedHostConfig) => ScriptedHost
  var installScriptedHost: (config?: ScriptedHostConfig) => ScriptedHost
}
