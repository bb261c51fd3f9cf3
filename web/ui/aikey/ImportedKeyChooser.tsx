// The one chooser the desktop workspace codec asks about a key found in a file, registered while it is
// mounted. A new question while one is open answers the open one with a cancel and shows the new one.
import { useEffect, useState } from 'react'
import { effectiveVaultState, setKeyChoiceHandler } from '../../host/services/keyNotices'
import type { AiCredentialPort } from '../../host/services/aiCredentialPort'
import type { KeyChoice } from '../../host/services/desktopCodec'
import { ImportedKeyDialog } from './ImportedKeyDialog'

interface Question {
  /** A new question gets a new dialog, so its focus starts again on the first choice. */
  id: number
  vault: string
  answer(choice: KeyChoice | null): void
}

export function ImportedKeyChooser({ port }: { port: Pick<AiCredentialPort, 'credential'> | null }) {
  const [question, setQuestion] = useState<Question | null>(null)

  useEffect(() => {
    let open: Question | null = null
    let asked = 0
    setKeyChoiceHandler(
      () =>
        new Promise<KeyChoice | null>((resolve) => {
          open?.answer(null)
          const status = port?.credential() ?? null
          asked += 1
          const question: Question = {
            id: asked,
            vault: status ? effectiveVaultState(status.vault) : 'unavailable',
            answer(choice) {
              if (open === question) open = null
              setQuestion((shown) => (shown === question ? null : shown))
              resolve(choice)
            },
          }
          open = question
          setQuestion(question)
        }),
    )
    return () => {
      setKeyChoiceHandler(null)
      open?.answer(null)
    }
  }, [port])

  return question ? <ImportedKeyDialog key={question.id} vault={question.vault} onChoose={question.answer} /> : null
}
