// The personal AI settings and conversations: kept with the workspace's preferences, never in a project.
import type { PersonalAIConversations, PersonalAISettings } from '../../engine/workspace'

export interface AiSettingsState {
  settings: PersonalAISettings
  conversations: PersonalAIConversations
}

/** What the AI settings need of the store: their slice, and the controller told of a change to store. */
export interface AiSettingsHost {
  state(): AiSettingsState
  publish(state: AiSettingsState): void
  noteChange(): void
}

export function createAiSettings(host: AiSettingsHost) {
  return {
    setAiSettings(settings: PersonalAISettings): void {
      host.publish({ ...host.state(), settings })
      host.noteChange()
    },
    setConversations(conversations: PersonalAIConversations): void {
      host.publish({ ...host.state(), conversations })
      host.noteChange()
    },
  }
}
