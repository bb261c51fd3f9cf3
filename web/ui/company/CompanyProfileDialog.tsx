// "Company profile": the workspace's branding for the PDF reports, edited as a draft and handed
// back checked. A logo is turned into a stored PNG by the page before it can join the draft.
import './company.css'
import { ImagePlus, Trash2 } from 'lucide-react'
import { useEffect, useId, useRef, useState } from 'react'
import { t } from '../../engine/i18n'
import { isPlainObject } from '../../engine/core/textRules'
import { Dialog } from '../kit/Dialog'
import { Field } from '../kit/Field'
import { check_company_profile, company_profile_valid, EMPTY_COMPANY_PROFILE, type CompanyProfile } from '../../engine/workspace/companyProfile'
import { canvasLogoRasteriser, LatestChoice, prepare_logo } from './logo'
import { Button } from '../kit/Button'
import { Notice } from '../kit/Notice'
import { FieldText } from '../kit/FieldText'

export interface CompanyProfileDialogProps {
  /** The workspace's stored profile, as read; anything that fails the check starts the dialog empty. */
  branding: unknown
  canEdit: boolean
  /** Stores the profile in the workspace; resolves false when the save was refused. */
  onSave: (profile: CompanyProfile) => Promise<boolean>
  onClose: () => void
  onNotice: (text: string) => void
}

const LOGO_ACCEPT = 'image/png,image/jpeg,image/webp'

type TextKey = 'companyName' | 'address' | 'vatId' | 'contact' | 'footer'

/** The empty profile overlaid with the stored one, or the empty profile when that would not pass the check. */
function initialDraft(branding: unknown): CompanyProfile {
  if (!isPlainObject(branding)) return { ...EMPTY_COMPANY_PROFILE }
  const overlaid = { ...EMPTY_COMPANY_PROFILE, ...branding }
  return company_profile_valid(overlaid) ? check_company_profile(overlaid) : { ...EMPTY_COMPANY_PROFILE }
}

function failureText(error: unknown): string {
  const message = error instanceof Error ? error.message.trim() : ''
  return message === '' ? t('Не удалось сохранить профиль компании. Данные не изменены.') : t(message)
}

export function CompanyProfileDialog({ branding, canEdit, onSave, onClose, onNotice }: CompanyProfileDialogProps) {
  const [initial] = useState<CompanyProfile>(() => initialDraft(branding))
  const [draft, setDraft] = useState<CompanyProfile>(initial)
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const [processing, setProcessing] = useState(false)
  const choice = useRef(new LatestChoice()).current
  const fileRef = useRef<HTMLInputElement>(null)
  const logoLabelId = useId()
  const logoHintId = useId()
  const busy = saving || processing

  // A preparation still running when the dialog goes must not touch it afterwards.
  useEffect(() => () => choice.cancel(), [choice])

  const set = (key: TextKey | 'accentColor', value: string) => {
    setDraft((d) => ({ ...d, [key]: value }))
    setError('')
  }

  const pickLogo = async (file: File) => {
    const ticket = choice.begin()
    setProcessing(true)
    setError('')
    try {
      const logoDataUrl = await prepare_logo(file, canvasLogoRasteriser)
      if (choice.isCurrent(ticket)) setDraft((d) => ({ ...d, logoDataUrl }))
    } catch (failure) {
      if (choice.isCurrent(ticket)) setError(failureText(failure))
    } finally {
      if (choice.isCurrent(ticket)) setProcessing(false)
    }
  }

  const removeLogo = () => {
    // Removing also discards a choice still being prepared, so it cannot bring a logo back.
    choice.cancel()
    setProcessing(false)
    setDraft(({ logoDataUrl: _removed, ...rest }) => rest)
    setError('')
  }

  const save = async () => {
    if (!canEdit || busy) return
    let profile: CompanyProfile
    try {
      profile = check_company_profile(draft)
    } catch (failure) {
      setError(failureText(failure))
      return
    }
    setError('')
    setSaving(true)
    let stored: boolean
    try {
      stored = await onSave(profile)
    } catch (failure) {
      setSaving(false)
      setError(failureText(failure))
      return
    }
    setSaving(false)
    if (!stored) {
      setError(t('Не удалось сохранить профиль компании. Данные не изменены.'))
      return
    }
    onNotice(t('Профиль компании сохранён.'))
    onClose()
  }

  const saveLabel = saving ? t('Сохранение…') : processing ? t('Обработка логотипа…') : t('Сохранить профиль компании')
  const footer = (
    <>
      <Button onClick={onClose} disabled={saving}>
        {t('Отмена')}
      </Button>
      <Button variant="primary" type="submit" form="company-profile" disabled={busy || !canEdit}>
        {busy ? <span className="spinner" aria-hidden="true" /> : null}
        {saveLabel}
      </Button>
    </>
  )

  const textControl = (key: TextKey, max: number, rows?: number, autofocus = false) =>
    rows ? (
      <textarea className="textarea" rows={rows} maxLength={max} value={draft[key]} disabled={!canEdit} onChange={(e) => set(key, e.target.value)} />
    ) : (
      <input className="input" maxLength={max} value={draft[key]} disabled={!canEdit} data-autofocus={autofocus ? '' : undefined} onChange={(e) => set(key, e.target.value)} />
    )

  return (
    <Dialog title={t('Профиль компании')} onClose={() => !saving && onClose()} unsaved={!saving && JSON.stringify(draft) !== JSON.stringify(initial)} footer={footer}>
      <form
        id="company-profile"
        className="company"
        onSubmit={(event) => {
          event.preventDefault()
          void save()
        }}
      >
        <Notice as="p" tone="info">
          {t('Профиль сохраняется в рабочем пространстве и используется в PDF-отчётах.')}
        </Notice>
        <Field label={t('Название компании')}>{textControl('companyName', 200, undefined, true)}</Field>
        <Field label={t('Адрес компании')}>{textControl('address', 1000, 3)}</Field>
        <div className="company__row">
          <Field label={t('Номер НДС / налоговый номер')}>{textControl('vatId', 100)}</Field>
          <Field label={t('Фирменный цвет')}>
            <span className="company__color">
              <input className="company__swatch" type="color" value={draft.accentColor.toLowerCase()} disabled={!canEdit} onChange={(e) => set('accentColor', e.target.value)} />
              <span className="company__hex" aria-hidden="true">
                {draft.accentColor.toUpperCase()}
              </span>
            </span>
          </Field>
        </div>
        <Field label={t('Контакты компании')}>{textControl('contact', 500, 2)}</Field>
        <Field label={t('Текст нижнего колонтитула PDF')}>{textControl('footer', 300, 2)}</Field>
        <div className="field" role="group" aria-labelledby={logoLabelId}>
          <FieldText kind="label" as="span" id={logoLabelId}>
            {t('Логотип компании')}
          </FieldText>
          <div className="company__logo">
            <div className="company__preview">
              {draft.logoDataUrl ? (
                <img src={draft.logoDataUrl} alt={t('Предпросмотр логотипа')} />
              ) : (
                <span className="company__empty">{t('Логотип не выбран')}</span>
              )}
            </div>
            <div className="company__logo-actions">
              <Button size="sm" aria-describedby={logoHintId} disabled={!canEdit || saving} onClick={() => fileRef.current?.click()}>
                <ImagePlus size={14} aria-hidden="true" />
                {t('Выбрать файл…')}
              </Button>
              <Button variant="ghost" size="sm" disabled={!canEdit || saving || !(draft.logoDataUrl || processing)} onClick={removeLogo}>
                <Trash2 size={14} aria-hidden="true" />
                {t('Удалить логотип')}
              </Button>
            </div>
          </div>
          <FieldText kind="hint" as="span" id={logoHintId}>
            {t('PNG, JPEG или WebP, до 256 КБ и 2048 × 2048 пикселей. SVG не поддерживается.')}
          </FieldText>
          <input
            ref={fileRef}
            type="file"
            accept={LOGO_ACCEPT}
            className="visually-hidden"
            tabIndex={-1}
            aria-hidden="true"
            onChange={(event) => {
              const file = event.currentTarget.files?.[0]
              // Reset so that choosing the same file again is a new pick.
              event.currentTarget.value = ''
              if (file) void pickLogo(file)
            }}
          />
        </div>
        {error ? (
          <FieldText kind="error" role="alert">
            {error}
          </FieldText>
        ) : null}
      </form>
    </Dialog>
  )
}

export default CompanyProfileDialog
