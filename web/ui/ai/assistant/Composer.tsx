// The message box with "Send", or "Stop" while this project's request runs. The box keeps what the user
// typed; the stored copy has its secrets redacted.
import { useState } from 'react'
import { t } from '../../../engine/i18n'
import { Button } from '../../kit/Button'
import { TEXTS } from './texts'

interface ComposerProps {
  initial: string
  sending: boolean
  /** Another project's request runs: one at a time. */
  blocked: boolean
  canSend: boolean
  onChange(text: string): void
  /** Sends the text; true when the request started, so a refused one keeps the text in the box. */
  onSend(text: string): boolean
  onStop(): void
}

export function Composer({ initial, sending, blocked, canSend, onChange, onSend, onStop }: ComposerProps) {
  const [text, setText] = useState(initial)
  const ready = canSend && !blocked && !sending && text.trim() !== ''
  const submit = () => {
    if (!ready) return
    if (onSend(text)) setText('')
  }
  return (
    <form
      className="assistant__composer"
      onSubmit={(event) => {
        event.preventDefault()
        submit()
      }}
    >
      <textarea
        aria-label={t(TEXTS.message)}
        // A dialog opened with a key in place starts at the message; without one the key field comes first.
        data-autofocus
        className="input assistant__message"
        maxLength={2500}
        rows={3}
        value={text}
        onChange={(event) => {
          setText(event.target.value)
          onChange(event.target.value)
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
            event.preventDefault()
            submit()
          }
        }}
      />
      {sending ? (
        <Button variant="danger" onClick={onStop}>
          {t(TEXTS.stop)}
        </Button>
      ) : (
        <Button variant="primary" type="submit" disabled={!ready}>
          {t(TEXTS.send)}
        </Button>
      )}
    </form>
  )
}
