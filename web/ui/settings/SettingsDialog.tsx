// "Project data": the project's identity, unit system and planning options. Only the fields
// that changed are saved; a change of the unit system alone is handed back for direct storing.
import './settings.css'
import { useRef, useState } from 'react'
import { t } from '../../engine/i18n'
import { validate_project } from '../../engine/core/validate'
import type { Distribution, LoadingMode, Project, Strategy, UnitSystem } from '../../engine/core/model'
import { Dialog } from '../kit/Dialog'
import { Field } from '../kit/Field'
import { field_precision } from '../../engine/core/units'
import { MetricInput } from '../kit/MetricInput'
import { changed_settings, settings_draft, settings_save, weights_known, type SettingsDraft, type SettingsSave } from './settingsDraft'
import { Button } from '../kit/Button'
import { Notice } from '../kit/Notice'
import { Checkbox } from '../kit/Checkbox'
import { FieldText } from '../kit/FieldText'
import { Select } from '../kit/Select'

export interface SettingsDialogProps {
  project: Project
  canEdit: boolean
  /**
   * Stores the save: `unitSystemOnly` is persisted directly (plan kept, no history entry),
   * `edit` goes through the project edit. Resolves true on success.
   */
  onSave: (save: Exclude<SettingsSave, { kind: 'none' }>) => Promise<boolean>
  onClose: () => void
  onNotice: (text: string) => void
}

export function SettingsDialog({ project, canEdit, onSave, onClose, onNotice }: SettingsDialogProps) {
  const initial = useRef(settings_draft(project)).current
  const [draft, setDraft] = useState<SettingsDraft>(initial)
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const known = weights_known(project)
  const set = <K extends keyof SettingsDraft>(key: K, value: SettingsDraft[K]) => {
    setDraft((d) => ({ ...d, [key]: value }))
    setError('')
  }
  const system = draft.unitSystem

  const save = async () => {
    if (!canEdit || saving) return
    const decision = settings_save(project, changed_settings(initial, draft))
    if (decision.kind !== 'none') {
      const messages = validate_project(decision.project)
      if (messages.length > 0) {
        setError(messages[0]!)
        return
      }
      setSaving(true)
      const stored = await onSave(decision).finally(() => setSaving(false))
      if (!stored) return
    }
    onClose()
    onNotice(t('Данные проекта обновлены'))
  }

  const footer = (
    <>
      <Button onClick={onClose} disabled={saving}>
        {t('Отмена')}
      </Button>
      <Button variant="primary" type="submit" form="project-settings" disabled={saving || !canEdit}>
        {t('Сохранить')}
      </Button>
    </>
  )

  return (
    <Dialog title={t('Данные проекта')} onClose={() => !saving && onClose()} unsaved={!saving && Object.keys(changed_settings(initial, draft)).length > 0} wide footer={footer}>
      <form
        id="project-settings"
        className="settings"
        onSubmit={(event) => {
          event.preventDefault()
          void save()
        }}
      >
        <Field label={t('Название проекта')}>
          <input className="input" required maxLength={160} value={draft.name} data-autofocus onChange={(e) => set('name', e.target.value)} />
        </Field>
        <Field label={t('Единицы измерения')} hint={t('Для ввода, отображения и PDF этого проекта. Размеры и масса хранятся внутри в метрических единицах.')}>
          <Select value={draft.unitSystem} onChange={(e) => set('unitSystem', e.target.value as UnitSystem)}>
            <option value="metric">{t('Сантиметры и килограммы')}</option>
            <option value="imperial">{t('Дюймы и фунты')}</option>
          </Select>
        </Field>
        <div className="settings__row">
          <Field label={t('Номер / референс')}>
            <input className="input" maxLength={100} value={draft.reference} placeholder="PO-2026-0001" onChange={(e) => set('reference', e.target.value)} />
          </Field>
          <Field label={t('Откуда')}>
            <input className="input" maxLength={120} value={draft.origin} onChange={(e) => set('origin', e.target.value)} />
          </Field>
          <Field label={t('Куда')}>
            <input className="input" maxLength={120} value={draft.destination} onChange={(e) => set('destination', e.target.value)} />
          </Field>
        </div>
        <div className="settings__row">
          <Field label={t('Стратегия размещения')}>
            <Select value={draft.strategy} onChange={(e) => set('strategy', e.target.value as Strategy)}>
              <option value="compact">{t('Компактно — сначала заполнить первый контейнер')}</option>
              <option value="balanced">{t('Равномерно — по коэффициенту заполнения')}</option>
            </Select>
          </Field>
          <Field label={t('Распределение между контейнерами')}>
            <Select value={draft.distribution} disabled={draft.strategy !== 'balanced'} onChange={(e) => set('distribution', e.target.value as Distribution)}>
              <option value="volume">{t('По объёму · доля занятого объёма')}</option>
              <option value="weight" disabled={!known}>
                {t('По весу · доля грузоподъёмности')}
              </option>
              <option value="combined" disabled={!known}>
                {t('По объёму и весу · равные доли')}
              </option>
            </Select>
          </Field>
        </div>
        <Checkbox
          checked={draft.floorFirst}
          onChange={(e) => set('floorFirst', e.target.checked)}
          label={t('Низкий центр тяжести')}
          hint={t('Сначала искать место на полу во всех выбранных контейнерах. Затем на самых низких доступных опорах.')}
        />
        {known ? (
          <Checkbox
            checked={draft.balanceCenter}
            onChange={(e) => set('balanceCenter', e.target.checked)}
            label={t('Центр тяжести ближе к центру контейнера')}
            hint={t('По длине и ширине, без подъёма груза для центровки. Закреплённые позиции сохраняются.')}
          />
        ) : null}
        <Notice as="p" tone="info">
          {known
            ? t('Распределение сравнивает проценты заполнения с учётом разных размеров и грузоподъёмности контейнеров. Основано на двух факторах: среднем проценте объёма и проценте веса.')
            : t('Для распределения и размещения по весу сначала заполните вес всех позиций. Неизвестный вес не считается нулевым.')}
        </Notice>
        <details className="settings__more">
          <summary>{t('Технология загрузки и устойчивость')}</summary>
          <div className="settings__grid">
            <Field label={t('Метод размещения')} hint={t('Прямая подача вдоль контейнера без поворотов. Геометрия погрузчика не моделируется.')}>
              <Select value={draft.loadingMode} onChange={(e) => set('loadingMode', e.target.value as LoadingMode)}>
                <option value="geometry">{t('Геометрия + отдельная проверка прямой подачи')}</option>
                <option value="straight">{t('Требуется прямая подача через дверь')}</option>
              </Select>
            </Field>
            {(
              [
                ['wall', t('Зазор от стен')],
                ['ceiling', t('Зазор до потолка')],
                ['door', t('Зазор у двери')],
              ] as const
            ).map(([key, label]) => (
              <Field key={key} label={label}>
                <MetricInput
                  className="input"
                  quantity="length"
                  precision={field_precision('length')}
                  unitSystem={system}
                  min={0}
                  max={50}
                  step={0.1}
                  required
                  emptyValue={0}
                  value={draft.clearances[key]}
                  onChange={(v) => set('clearances', { ...draft.clearances, [key]: v ?? 0 })}
                />
              </Field>
            ))}
            <Field label={t('Вертикальный зазор для подъёма при подаче')}>
              <MetricInput className="input" quantity="length" precision={field_precision('length')} unitSystem={system} min={0} max={100} step={0.1} required emptyValue={0} value={draft.handlingLift} onChange={(v) => set('handlingLift', v ?? 0)} />
            </Field>
            <Field
              label={t('Расчётное горизонтальное ускорение, g')}
              hint={t('По условиям перевозки. Проверка опрокидывания предполагает вертикальную нагрузку 1 g и прямоугольное основание без крепления. Результат — сигнал для проверки, а не допуск к перевозке.')}
            >
              <input
                className="input"
                type="number"
                min={0.01}
                max={5}
                step={0.01}
                placeholder={t('Не задано (n)')}
                value={draft.stabilityAcceleration ?? ''}
                onChange={(e) => set('stabilityAcceleration', e.target.value === '' ? undefined : Number(e.target.value))}
              />
            </Field>
          </div>
        </details>
        {error ? (
          <FieldText kind="error" role="alert">
            {t(error)}
          </FieldText>
        ) : null}
      </form>
    </Dialog>
  )
}
