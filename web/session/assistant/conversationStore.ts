// The conversation of one project, read from and written to the store's AI slice. The store's workspace
// epoch is the change counter: it moves whenever a workspace is opened, restored or replaced.
import type { Preferences } from '../../engine/core/model'
import type { Conversation, PersonalAIConversations } from '../../engine/workspace/personalAiConversations'
import type { PersonalAISettings } from '../../engine/workspace/personalAiSettings'

/** What the assistant reads of the store's state: the AI slice, the epoch, the language and what is shown. */
export interface AssistantStoreView {
  workspaceEpoch: number
  preferences: Pick<Preferences, 'language' | 'bin'>
  view: { selection: string | null; selectedRow: string | null }
  ai: { settings: PersonalAISettings; conversations: PersonalAIConversations }
}

/** The store's part a conversation is read from and written to. */
export interface ConversationCell {
  getState(): AssistantStoreView
  setConversations(conversations: PersonalAIConversations): void
}

const EMPTY: Conversation = Object.freeze({ turns: [], draft: null }) as unknown as Conversation

export function get_conversation(store: Pick<ConversationCell, 'getState'>, projectId: string): Conversation {
  return conversation_of(store.getState(), projectId)
}

/** The conversation of a project in a state of the store, for a selector. */
export function conversation_of(state: Pick<AssistantStoreView, 'ai'>, projectId: string): Conversation {
  return state.ai.conversations.conversations[projectId] ?? EMPTY
}

export function set_conversation(store: ConversationCell, projectId: string, conversation: Conversation): void {
  const current = store.getState().ai.conversations
  const next: PersonalAIConversations = { version: 1, conversations: { ...current.conversations, [projectId]: conversation } }
  store.setConversations(next)
}

/** Changes the conversation as it stands now, not as it stood when a request started. */
export function update_conversation(store: ConversationCell, projectId: string, change: (conversation: Conversation) => Conversation): void {
  set_conversation(store, projectId, change(get_conversation(store, projectId)))
}

/** The change counter: moves on every import of a workspace. */
export const conversation_epoch = (store: ConversationCell) => store.getState().workspaceEpoch
