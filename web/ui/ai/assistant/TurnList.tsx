// The conversation's turns: the user's message, then the reply with its questions, or the failure; each
// with its cost and, for a proposal, whether it was applied or discarded.
import { t } from '../../../engine/i18n'
import type { Turn } from '../../../engine/workspace/personalAiConversations'
import { Notice } from '../../kit/Notice'
import { TEXTS } from './texts'

function cost(turn: Turn): string {
  return turn.cost === null ? t(TEXTS.costUnknown) : t(TEXTS.cost, { p0: String(Number(turn.cost.toFixed(6))) })
}

/** The proposal's standing: applied, discarded, or neither while it is not the open proposal. */
function standing(turn: Turn, openTurnId: string | null): string | null {
  if (turn.applied) return TEXTS.applied
  if (turn.discarded) return TEXTS.discarded
  return turn.status === 'completed' && turn.reply?.kind === 'proposal' && turn.id !== openTurnId ? TEXTS.notApplied : null
}

function TurnItem({ turn, openTurnId }: { turn: Turn; openTurnId: string | null }) {
  const mark = standing(turn, openTurnId)
  return (
    <li className="assistant-turn">
      <p className="assistant-turn__user">
        <span className="assistant-turn__who">{t(TEXTS.you)}</span> {turn.command}
      </p>
      {turn.status === 'pending' ? <p className="assistant-turn__pending">{t(TEXTS.pending)}</p> : null}
      {turn.status === 'error' ? (
        <Notice tone="error" as="p">
          {t(turn.error ?? '')}
        </Notice>
      ) : null}
      {turn.reply ? (
        <div className="assistant-turn__reply">
          <p>
            <span className="assistant-turn__who">{t(TEXTS.assistant)}</span> {turn.reply.reply}
          </p>
          {turn.reply.questions.length > 0 ? (
            <ul className="assistant-turn__questions">
              {turn.reply.questions.map((q, i) => (
                <li key={i}>{q}</li>
              ))}
            </ul>
          ) : null}
        </div>
      ) : null}
      {turn.status !== 'pending' ? (
        <p className="assistant-turn__meta">
          {cost(turn)}
          {mark ? ` · ${t(mark)}` : ''}
        </p>
      ) : null}
    </li>
  )
}

export function TurnList({ turns, openTurnId }: { turns: readonly Turn[]; openTurnId: string | null }) {
  if (turns.length === 0) return <p className="assistant__empty">{t(TEXTS.empty)}</p>
  return (
    <ol className="assistant__turns">
      {turns.map((turn) => (
        <TurnItem key={turn.id} turn={turn} openTurnId={openTurnId} />
      ))}
    </ol>
  )
}
