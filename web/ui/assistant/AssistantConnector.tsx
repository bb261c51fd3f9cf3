// The toolbar's "Personal AI": the assistant dialog over one session that outlives the dialog (a request
// keeps running when the dialog is closed), and the chooser the workspace codec asks about a key in a file.
import { lazy, Suspense, useEffect, useMemo } from 'react'
import { t } from '../../engine/i18n'
import type { AiCredentialPort } from '../../host/services/aiCredentialPort'
import { currentAiTransport } from '../../host/services/aiTransport'
import { createAssistantSession } from '../../session/assistant/assistantSession'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { ImportedKeyChooser } from '../aikey/ImportedKeyChooser'
import { TEXTS } from './texts'

const AssistantDialog = lazy(() => import('./AssistantDialog').then((m) => ({ default: m.AssistantDialog })))

export function AssistantConnector({ port }: { port: AiCredentialPort }) {
  const store = usePlannerStore()
  const open = usePlanner((s) => s.view.dialog?.kind === 'personal-ai')
  const session = useMemo(
    () =>
      createAssistantSession({
        store,
        transport: currentAiTransport,
        keyConfigured: () => port.credential().configured,
        translate: t,
        locale: () => store.getState().preferences.language,
      }),
    [store, port],
  )
  useEffect(() => () => session.dispose(), [session])
  return (
    <>
      {open ? (
        <Suspense fallback={<p className="assistant-loading">{t(TEXTS.loading)}</p>}>
          <AssistantDialog port={port} session={session} onClose={store.close_dialog} />
        </Suspense>
      ) : null}
      <ImportedKeyChooser port={port} />
    </>
  )
}
