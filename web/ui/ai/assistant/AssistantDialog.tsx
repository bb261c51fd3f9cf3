// The assistant dialog: settings with the key form, the model list, the conversation of the active
// project, its open candidate, and the composer.
import { useEffect, useRef, useState } from 'react'
import { t } from '../../../engine/i18n'
import { PLAN_NEEDED } from '../../../session/assistant/assistantTexts'
import { conversation_of } from '../../../session/assistant/conversationStore'
import { Dialog } from '../../kit/Dialog'
import { Notice } from '../../kit/Notice'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { useKeyConfigured } from '../key/useKeyConfigured'
import { AssistantSettings } from './AssistantSettings'
import { CandidateCard } from './CandidateCard'
import { Composer } from './Composer'
import { TurnList } from './TurnList'
import { TEXTS } from './texts'
import './assistant.css'

export function AssistantDialog({ onClose }: { onClose(): void }) {
  const store = usePlannerStore()
  const session = store.assistant
  const state = usePlanner((s) => s.assistant)
  const configured = useKeyConfigured()
  const projectId = usePlanner((s) => s.workspace.projects.find((p) => p.id === s.workspace.activeId)?.id ?? s.workspace.projects[0]!.id)
  const conversation = usePlanner((s) => conversation_of(s, projectId))
  const hasPlan = usePlanner((s) => s.workspace.plans[projectId] !== undefined)
  const [settingsOpen, setSettingsOpen] = useState(!configured)

  // The list and its prices are loaded afresh each time the panel opens, once a key is there to pay for requests.
  useEffect(() => {
    if (configured) void session.load_models()
  }, [session, configured])

  const sendingHere = state.sending && state.sendingProject === projectId

  // The newest turn and an open proposal with its Apply come into view as they arrive, in the conversation's
  // own scroll box and in the dialog's.
  const shown = useRef<HTMLElement>(null)
  const last = conversation.turns.at(-1)
  const newest = `${conversation.turns.length}:${last?.status ?? ''}:${conversation.draft?.turnId ?? ''}`
  useEffect(() => {
    const box = shown.current
    if (!box) return
    box.scrollTop = box.scrollHeight
    const target = box.querySelector('.assistant-candidate__actions') ?? box
    target.scrollIntoView({ block: 'nearest' })
  }, [newest])
  return (
    <Dialog title={t(TEXTS.title)} className="assistant-dialog" wide onClose={onClose}>
      <div className="assistant">
        <AssistantSettings
          open={settingsOpen || !configured}
          onToggle={() => setSettingsOpen((v) => !v)}
          onKeySaved={() => {
            setSettingsOpen(false)
            void session.load_models()
          }}
          onKeyRemoved={() => setSettingsOpen(true)}
        />
        <section ref={shown} className="assistant__conversation" aria-label={t(TEXTS.conversation)}>
          <TurnList turns={conversation.turns} openTurnId={conversation.draft?.turnId ?? null} />
          {conversation.draft ? <CandidateCard draft={conversation.draft} busy={state.sending} onApply={() => void session.apply()} onDiscard={session.discard} /> : null}
        </section>
        {state.error ? (
          <Notice tone="error" role="alert">
            {t(state.error)}
          </Notice>
        ) : null}
        {!configured ? <Notice tone="info">{t(TEXTS.needKey)}</Notice> : !hasPlan ? <Notice tone="info">{t(PLAN_NEEDED)}</Notice> : null}
        <Composer
          key={projectId}
          initial={conversation.composer ?? ''}
          sending={sendingHere}
          blocked={state.sending && !sendingHere}
          canSend={configured && hasPlan && session.selected_model() !== null}
          onChange={session.set_composer}
          onSend={(text) => {
            // The pending turn is written before the request's first wait, so the flag tells at once.
            void session.send(text)
            return store.getState().assistant.sending
          }}
          onStop={session.stop}
        />
      </div>
    </Dialog>
  )
}
