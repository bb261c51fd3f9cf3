// The personal AI settings and conversations: kept with the workspace's preferences, never in a project.
import type { PersonalAIConversations, PersonalAISettings } from '../../engine/workspace'

export interface AiSettingsState {
  settings: PersonalAISettings
  conversations: PersonalAIConversations
}

/** What the AI settings need of the store: their slice, the edit guard, and the controller told of a change to store. */
export interface AiSettingsHost {
  state(): AiSettingsState
  publish(state: AiSettingsState): void
  can_edit(): boolean
  noteChange(): void
}

export function createAiSettings(host: AiSettingsHost) {
  return {
    /**
     * Stores new settings; false, with nothing stored, while the workspace cannot be edited (a commit or an
     * update under way, a recovery copy that holds edits), since the settings are written with it.
     */
    set_settings(settings: PersonalAISettings): boolean {
      if (!host.can_edit()) return false
      host.publish({ ...host.state(), settings })
      host.noteChange()
      return true
    },
    set_conversations(conversations: PersonalAIConversations): void {
      host.publish({ ...host.state(), conversations })
      host.noteChange()
    },
  }
}
