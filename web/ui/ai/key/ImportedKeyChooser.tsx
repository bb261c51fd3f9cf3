// The question the store's AI key asks about a key found in a protected file, while one is open. A new
// question replaces the open one (which the store answered with a cancel) with a new dialog.
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { ImportedKeyDialog } from './ImportedKeyDialog'

export function ImportedKeyChooser() {
  const store = usePlannerStore()
  const question = usePlanner((s) => s.aiKey.question)
  return question ? <ImportedKeyDialog key={question.id} vault={question.vault} onChoose={store.aiKey.answer_key_question} /> : null
}
