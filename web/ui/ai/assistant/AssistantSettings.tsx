// The assistant's settings: the model list with its refresh and age, the reply length and the cost limit,
// and the key form. The key actions follow the panel: a saved key closes the settings and reloads the
// models; a removal first stops a running request.
import { useEffect, useId, useState } from 'react'
import { t } from '../../../engine/i18n'
import { effectiveVaultState } from '../../../host/services/keyNotices'
import { MODEL_LIST_MAX_AGE_MS } from '../../../session/assistant/modelList'
import { DesktopKeyForm } from '../key/DesktopKeyForm'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Segment, Segmented } from '../../kit/Segmented'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { useCanEdit } from '../../kit/selectors'
import { TEXTS } from './texts'
import { Select } from '../../kit/Select'
import { FieldText } from '../../kit/FieldText'

const TOKEN_CHOICES = [1024, 2048, 4000] as const
const perMillion = (price: number) => String(Number((price * 1e6).toFixed(4)))

/** Re-renders every 30 s, so the list's age and staleness stay true while the panel is open. */
function useMinuteClock(now: () => number): number {
  const [time, setTime] = useState(now)
  useEffect(() => {
    const timer = window.setInterval(() => setTime(now()), 30_000)
    return () => window.clearInterval(timer)
  }, [now])
  return time
}

interface SettingsProps {
  open: boolean
  onToggle(): void
  onKeySaved(): void
  onKeyRemoved(): void
}

export function AssistantSettings({ open, onToggle, onKeySaved, onKeyRemoved }: SettingsProps) {
  const store = usePlannerStore()
  const session = store.assistant
  const state = usePlanner((s) => s.assistant)
  const key = usePlanner((s) => s.aiKey)
  const settings = usePlanner((s) => s.ai.settings)
  const applying = usePlanner((s) => s.updates.applying)
  // The settings are written with the workspace, so they change only while it can be edited.
  const editable = useCanEdit()
  const now = useMinuteClock(store.now)
  const tokensId = useId()
  const model = session.selected_model()
  const configured = key.status?.configured === true

  const age = state.modelsLoadedAt === null ? null : Math.max(0, now - state.modelsLoadedAt)
  return (
    <section className="assistant__settings" aria-label={t(TEXTS.settings)}>
      <div className="assistant__models">
        <Field label={t(TEXTS.model)} htmlFor="assistant-model" className="assistant__model">
          <Select
            id="assistant-model"
            value={model?.id ?? ''}
            disabled={state.models.length === 0 || !editable}
            onChange={(event) => store.ai.set_settings({ ...settings, modelId: event.target.value })}
          >
            {state.models.length === 0 ? <option value="">{t(TEXTS.noModels)}</option> : null}
            {state.models.map((m) => (
              <option key={m.id} value={m.id}>
                {m.name}
              </option>
            ))}
          </Select>
        </Field>
        <Button size="sm" disabled={!configured || state.modelsLoading} onClick={() => void session.load_models()}>
          {t(state.modelsLoading ? TEXTS.refreshing : TEXTS.refresh)}
        </Button>
        <Button size="sm" variant="ghost" aria-expanded={open} onClick={onToggle} disabled={!configured}>
          {t(open ? TEXTS.hideSettings : TEXTS.showSettings)}
        </Button>
      </div>
      {model ? <p className="assistant__meta">{t(TEXTS.modelPrice, { p0: perMillion(model.promptPrice), p1: perMillion(model.completionPrice) })}</p> : null}
      {age !== null ? (
        <p className="assistant__meta">{age > MODEL_LIST_MAX_AGE_MS ? t(TEXTS.modelsStale) : t(TEXTS.modelsAge, { p0: Math.floor(age / 60_000) })}</p>
      ) : null}
      {open ? (
        <div className="assistant__settings-body">
          <div className="assistant__limits">
            <div className="field">
              <FieldText kind="label" as="span" id={tokensId}>
                {t(TEXTS.maxTokens)}
              </FieldText>
              <Segmented label={t(TEXTS.maxTokens)} aria-labelledby={tokensId}>
                {TOKEN_CHOICES.map((tokens) => (
                  <Segment key={tokens} aria-pressed={settings.maxOutputTokens === tokens} disabled={!editable} onClick={() => store.ai.set_settings({ ...settings, maxOutputTokens: tokens })}>
                    {tokens}
                  </Segment>
                ))}
              </Segmented>
            </div>
            <Field label={t(TEXTS.maxCost)} htmlFor="assistant-max-cost">
              <input
                id="assistant-max-cost"
                className="input"
                type="number"
                min={0}
                max={1}
                step={0.01}
                value={settings.maxCostUsd}
                disabled={!editable}
                onChange={(event) => {
                  const value = Number(event.target.value)
                  if (event.target.value !== '' && Number.isFinite(value) && value >= 0 && value <= 1) store.ai.set_settings({ ...settings, maxCostUsd: value })
                }}
              />
            </Field>
          </div>
          {key.status ? (
            <DesktopKeyForm
              status={{ ...key.status, vault: effectiveVaultState(key.status.vault) }}
              busy={key.busy || applying}
              error={key.error}
              onSave={(secret, remember) => void store.aiKey.save_key(secret, remember).then((saved) => saved && onKeySaved())}
              onRemove={() => void store.aiKey.remove_key().then((removed) => removed && onKeyRemoved())}
            />
          ) : null}
        </div>
      ) : null}
    </section>
  )
}
