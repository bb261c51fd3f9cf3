// The transport catalogue: search, categories, preset cards, the custom choice and the reference block of the body shown.
import { useId, useState } from 'react'
import { Container, Copy, ExternalLink, PencilRuler, Truck } from 'lucide-react'
import { bodyReferenceStatus, find_preset, findSource, search_catalogue, type CatalogueSource, type EquipmentPreset } from '../../engine/core/catalogue'
import type { Equipment } from '../../engine/core/model'
import { isExternalUrlAllowed } from '../../host/services/externalLinks'
import { t } from '../../engine/i18n'
import { useMeasurements } from '../kit/measurements'
import { display_name } from '../../engine/core/catalogue'
import { Button } from '../kit/Button'
import { Field } from '../kit/Field'

export type CatalogueCategory = 'all' | 'sea' | 'road' | 'custom'

const CATEGORIES: readonly { key: CatalogueCategory; label: () => string }[] = [
  { key: 'all', label: () => t('Все типы') },
  { key: 'sea', label: () => t('Морские контейнеры') },
  { key: 'road', label: () => t('Автотранспорт') },
  { key: 'custom', label: () => t('Свой транспорт') },
]

export interface ExternalActions {
  onOpenExternal: (url: string) => void
  /** Puts a text on the clipboard; resolves false when it could not. */
  onCopyText: (text: string) => Promise<boolean>
}

export function PresetCard({ body, selected, onChoose }: { body: Equipment; selected: boolean; onChoose: () => void }) {
  const m = useMeasurements()
  const road = find_preset(body.preset)?.category === 'road'
  const Icon = road ? Truck : Container
  const dims = [body.length, body.width, body.height].map((v) => m.n(v, 'length')).join(' × ')
  return (
    <button type="button" className="transport-card" aria-pressed={selected} onClick={onChoose}>
      <Icon className="transport-card__icon" aria-hidden="true" />
      <span className="transport-card__name">{display_name(body, t)}</span>
      <span className="transport-card__key">{body.preset.toUpperCase()}</span>
      <span className="transport-card__figures">
        {dims} {m.u('length')}
      </span>
      <span className="transport-card__figures">
        {t('Грузоподъёмность')}: {m.n(body.payload, 'mass', 1)} {m.u('mass')}
      </span>
    </button>
  )
}

export function CustomCard({ selected, onChoose }: { selected: boolean; onChoose: () => void }) {
  return (
    <button type="button" className="transport-card" aria-pressed={selected} onClick={onChoose}>
      <PencilRuler className="transport-card__icon" aria-hidden="true" />
      <span className="transport-card__name">{t('Свой транспорт')}</span>
      <span className="transport-card__figures">{t('Сохранить текущие размеры и настроить вручную')}</span>
    </button>
  )
}

interface CatalogueProps extends ExternalActions {
  body: Equipment
  onChoosePreset: (key: string) => void
  onChooseCustom: () => void
  /** The simple presentation leaves the reference block to the quick presets. */
  withReference: boolean
}

export function TransportCatalogue({ body, onChoosePreset, onChooseCustom, withReference, ...external }: CatalogueProps) {
  const [query, setQuery] = useState('')
  const [category, setCategory] = useState<CatalogueCategory>('all')
  const searchId = useId()
  const found = category === 'custom' ? [] : search_catalogue(query, category, (e) => display_name(e.equipment, t))
  const groups: readonly { key: 'sea' | 'road'; title: string; entries: EquipmentPreset[] }[] = [
    { key: 'sea', title: t('Морские контейнеры'), entries: found.filter((e) => e.category === 'sea') },
    { key: 'road', title: t('Автотранспорт'), entries: found.filter((e) => e.category === 'road') },
  ]
  return (
    <section className="transport-section transport-catalogue" aria-label={t('Каталог транспорта')}>
      <h3 className="transport-section__title">{t('Каталог транспорта')}</h3>
      <Field className="transport-field" htmlFor={searchId} label={t('Поиск транспорта')}>
        <input
          id={searchId}
          type="search"
          className="transport-input transport-input--wide"
          placeholder={t('Название или код, например 45HC')}
          value={query}
          onChange={(e) => setQuery(e.currentTarget.value)}
        />
      </Field>
      <div className="transport-chips" role="group" aria-label={t('Каталог транспорта')}>
        {CATEGORIES.map(({ key, label }) => (
          <Button key={key} aria-pressed={category === key} onClick={() => setCategory(key)}>
            {label()}
          </Button>
        ))}
      </div>
      {category !== 'custom' && (
        <>
          <p className="transport-note" role="status">
            {t('Найдено пресетов: {p0}', { p0: found.length })}
          </p>
          {found.length === 0 && <p className="transport-note">{t('Ничего не найдено. Измените запрос или настройте свой транспорт.')}</p>}
          {groups
            .filter((g) => g.entries.length > 0)
            .map((g) => (
              <div key={g.key} className="transport-group">
                <h4 className="transport-subtitle">{g.title}</h4>
                <div className="transport-cards">
                  {g.entries.map((e) => (
                    <PresetCard
                      key={e.equipment.preset}
                      body={e.equipment}
                      selected={body.preset === e.equipment.preset}
                      onChoose={() => onChoosePreset(e.equipment.preset)}
                    />
                  ))}
                </div>
              </div>
            ))}
        </>
      )}
      {(category === 'all' || category === 'custom') && (
        <div className="transport-cards">
          <CustomCard selected={find_preset(body.preset) === undefined} onChoose={onChooseCustom} />
        </div>
      )}
      {withReference && <ReferenceBlock body={body} {...external} />}
    </section>
  )
}

export function ReferenceBlock({ body, ...external }: { body: Equipment } & ExternalActions) {
  const entry = find_preset(body.preset)
  const status = bodyReferenceStatus(body)
  const sources = (entry?.sourceIds ?? []).map(findSource).filter((s): s is CatalogueSource => s !== undefined)
  return (
    <div className="transport-reference" aria-label={t('Выбранный транспорт')} role="group">
      <p className="transport-reference__title">
        {t('Выбранный транспорт')}: <strong>{display_name(body, t)}</strong>
        <span className="transport-badge">{t(status.label)}</span>
      </p>
      {entry && <p className="transport-note">{t(entry.note)}</p>}
      {status.detail && <p className="transport-note">{t(status.detail)}</p>}
      {sources.length > 0 && (
        <ul className="transport-sources">
          {sources.map((s) => (
            <li key={s.id}>
              <SourceLink source={s} {...external} />
            </li>
          ))}
        </ul>
      )}
    </div>
  )
}

/**
 * A cited source. Only allow-listed addresses go to the system browser; any other one is shown
 * as selectable text with a copy action, so the link is never a button that silently does nothing.
 */
function SourceLink({ source, onOpenExternal, onCopyText }: { source: CatalogueSource } & ExternalActions) {
  const [copied, setCopied] = useState<boolean | undefined>(undefined)
  if (isExternalUrlAllowed(source.url)) {
    return (
      <button type="button" className="transport-link" onClick={() => onOpenExternal(source.url)}>
        <ExternalLink aria-hidden="true" className="transport-link__icon" />
        {source.title}
      </button>
    )
  }
  return (
    <div className="transport-source">
      <span className="transport-source__title">{source.title}</span>
      <span className="transport-source__url" aria-label={t('Адрес источника')}>
        {source.url}
      </span>
      <Button
        size="sm"
        onClick={() => void onCopyText(source.url).then(setCopied, () => setCopied(false))}
      >
        <Copy aria-hidden="true" className="transport-link__icon" />
        {t('Копировать адрес')}
      </Button>
      {copied !== undefined && (
        <span className="transport-note" role="status">
          {copied ? t('Адрес скопирован. Откройте его в браузере.') : t('Не удалось скопировать адрес. Выделите его и скопируйте вручную.')}
        </span>
      )}
    </div>
  )
}
