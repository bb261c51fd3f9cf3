// The transport tab: the draft of the active project's bodies in the full or the simple presentation, saved as a whole.
import { find_preset, findBody } from '../../engine/core/catalogue'
import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { copyText } from '../kit/clipboard'
import { UnitSystemProvider, useMeasurements } from '../kit/measurements'
import { BodyFields } from './BodyFields'
import { choose_preset, is_mixed_fleet, make_custom, QUICK_PRESETS, quick_preset_of, shown_body } from './equipmentDraft'
import { FleetSummary, QuantityField, TargetSelect } from './FleetControls'
import { CustomCard, PresetCard, ReferenceBlock, TransportCatalogue, type ExternalActions } from './TransportCatalogue'
import { useEquipmentDraft, type PlannerExperience, type SaveEquipment } from './useEquipmentDraft'
import './transport.css'

export interface EquipmentTabProps {
  project: Project
  experience: PlannerExperience
  onSaveEquipment: SaveEquipment
  /** Opens an allow-listed address in the system browser. */
  onOpenExternal: (url: string) => void
  /** Puts a text on the clipboard; the system clipboard when left out. */
  onCopyText?: (text: string) => Promise<boolean>
}

/** The form starts afresh from the project whenever its planning inputs change. */
export function EquipmentTab(props: EquipmentTabProps) {
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <EquipmentForm key={`${props.project.id}|${plan_fingerprint(props.project)}`} {...props} />
    </UnitSystemProvider>
  )
}

function EquipmentForm({ project, experience, onSaveEquipment, onOpenExternal, onCopyText = copyText }: EquipmentTabProps) {
  const m = useMeasurements()
  const form = useEquipmentDraft(project, experience, onSaveEquipment)
  const { draft, target, change, busy, detailsOpen, setDetailsOpen } = form
  const body = shown_body(draft, target)
  const mixed = is_mixed_fleet(draft)
  const external: ExternalActions = { onOpenExternal, onCopyText }

  const catalogue = (withReference: boolean) => (
    <TransportCatalogue
      body={body}
      withReference={withReference}
      onChoosePreset={(key) => change(choose_preset(draft, target, key))}
      onChooseCustom={() => change(make_custom(draft, target))}
      {...external}
    />
  )

  const errorLine = form.error && (
    <p className="transport-error" role="alert">
      {t(form.error)}
    </p>
  )

  const heading = <h2 className="transport-title">{t('Контейнеры и транспорт')}</h2>
  const intro = (
    <p className="transport-note">
      {t('Общие параметры или отдельный тип для каждого контейнера. Пересчёт перераспределит незакреплённый груз по всему набору.')}
    </p>
  )

  if (experience === 'full') {
    return (
      <form ref={form.formRef} className="transport-tab" onSubmit={form.submit} noValidate aria-busy={busy}>
        {heading}
        {intro}
        <div className="transport-row">
          <QuantityField form={form} />
          <TargetSelect form={form} />
        </div>
        <FleetSummary form={form} />
        {catalogue(true)}
        <BodyFields form={form} body={body} />
        {errorLine}
        <div className="transport-actions">
          <Button disabled={busy} onClick={() => void form.save(false)}>
            {t('Применить параметры')}
          </Button>
          <Button variant="primary" type="submit" disabled={busy}>
            {t('Применить и пересчитать загрузку')}
          </Button>
        </div>
      </form>
    )
  }

  const quickPreset = quick_preset_of(body)
  const extras = [
    body.gap > 0 && `${t('Зазор между грузовыми местами')}: ${m.n(body.gap)} ${m.u('length')}`,
    body.floorPressureLimit !== undefined && `${t('Допустимое давление на пол')}: ${m.n(body.floorPressureLimit, 'pressure')} ${m.u('pressure')}`,
    body.containerBalance !== undefined && t('Профиль балансировки контейнера'),
    body.axles !== undefined && t('Модель осей и порожнего транспорта'),
  ].filter((x): x is string => typeof x === 'string')
  const showDetails = mixed || detailsOpen

  return (
    <form ref={form.formRef} className="transport-tab transport-tab--simple" onSubmit={form.submit} noValidate aria-busy={busy}>
      {heading}
      <QuantityField form={form} />
      {mixed ? (
        <FleetSummary form={form} />
      ) : (
        <div className="transport-quick">
          <div className="transport-cards" role="group" aria-label={t('Быстрый выбор')}>
            {QUICK_PRESETS.map((key) => (
              <PresetCard key={key} body={findBody(key)!} selected={quickPreset === key} onChoose={() => change(choose_preset(draft, 'all', key))} />
            ))}
            <CustomCard
              selected={find_preset(body.preset) === undefined}
              onChoose={() => {
                change(make_custom(draft, 'all'))
                setDetailsOpen(true)
              }}
            />
          </div>
          <ReferenceBlock body={body} {...external} />
        </div>
      )}
      {!mixed && (
        <>
          <Button className="transport-disclosure" aria-expanded={detailsOpen} onClick={() => setDetailsOpen(!detailsOpen)}>
            {t('Все типы транспорта и параметры')}
          </Button>
          {!detailsOpen && extras.length > 0 && (
            <ul className="transport-extras">
              {extras.map((x) => (
                <li key={x}>{x}</li>
              ))}
            </ul>
          )}
        </>
      )}
      <div className="transport-details" data-details hidden={!showDetails}>
        {intro}
        <TargetSelect form={form} />
        {!mixed && draft.length > 1 && <FleetSummary form={form} />}
        {catalogue(false)}
        <BodyFields form={form} body={body} />
      </div>
      {errorLine}
      <div className="transport-actions">
        <Button variant="primary" type="submit" disabled={busy}>
          {t('Применить и рассчитать')}
        </Button>
      </div>
    </form>
  )
}
