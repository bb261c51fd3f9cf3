// The AI settings' room: the personal AI settings and conversations, kept with the workspace's preferences.
import { default_ai_settings, empty_ai_conversations } from '../../engine/workspace'
import { createAiSettings, type AiSettingsHost, type AiSettingsState } from './aiSettings'

/** What the AI settings read and ask of the store. */
export interface AiSettingsCore {
  slice(key: 'ai'): Pick<AiSettingsHost, 'state' | 'publish'>
  controller: { noteChange(): void }
  change: { can_edit(): boolean }
}

export const aiSettingsRoom = {
  key: 'ai' as const,
  initial: Object.freeze<AiSettingsState>({ settings: Object.freeze(default_ai_settings()), conversations: Object.freeze(empty_ai_conversations()) }),
  create: (core: AiSettingsCore) => createAiSettings({ ...core.slice('ai'), can_edit: () => core.change.can_edit(), noteChange: () => core.controller.noteChange() }),
}
