// The personal AI settings and conversations: kept with the workspace's preferences, never in a project.
import type { PersonalAIConversations, PersonalAISettings } from '../../engine/workspace'
import type { StoreCore } from './storeCore'

export function createAiSettings(core: StoreCore) {
  const { state, update, controller } = core
  return {
    setAiSettings(settings: PersonalAISettings): void {
      update({ ai: { ...state().ai, settings } })
      controller.noteChange()
    },
    setConversations(conversations: PersonalAIConversations): void {
      update({ ai: { ...state().ai, conversations } })
      controller.noteChange()
    },
  }
}
