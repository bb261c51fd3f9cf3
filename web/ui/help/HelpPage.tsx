// "How to work": the built-in guides in every language (saved as PDF or opened online, one
// action at a time), the cards about local work and the cloud, the four steps and the notes.
import './help.css'
import { Download, ExternalLink } from 'lucide-react'
import { useState } from 'react'
import { msg, t, type Language } from '../../engine/i18n'
import type { OperationOutcome } from '../../host/services/outcomes'
import { errorMessage } from '../../host/services/errorMessage'
import { operationNotice } from '../../host/services/outcomes'
import { Button } from '../kit/Button'

export interface HelpPageProps {
  /** Every supported language, the interface language first. */
  languages: readonly Language[]
  hasRows: boolean
  onSaveManual: (language: Language['code']) => Promise<OperationOutcome>
  onOpenOnline: (language: Language['code']) => Promise<OperationOutcome>
  onNotice: (text: string) => void
  onOpenCloud: () => void
  onLegacyExample: () => void
  /** The team and freight pages; absent where the program does not offer them (their buttons are then off). */
  onTeamServer?: () => void
  onFreight?: () => void
  onRequestTransport?: () => void
}

type Busy = { code: string; action: 'pdf' | 'online' } | null

// The desktop program offers neither page: the cloud broker refuses their routes.
const TOOLS_OUTSIDE = msg('Командный сервер и биржа грузоперевозок не входят в настольное приложение.')

const STEPS: readonly [string, string][] = [
  [msg('Добавьте груз'), msg('Укажите размеры, количество и вес одного места. Для цилиндра укажите диаметр и высоту. Если масса неизвестна, оставьте поле пустым. Для больших списков используйте импорт Excel или CSV.')],
  [msg('Выберите транспорт'), msg('На вкладке «Транспорт» выберите контейнер или машину, задайте количество и проверьте внутренние размеры, дверной проём и грузоподъёмность. Нужен другой кузов? Введите свои размеры.')],
  [msg('Рассчитайте и проверьте'), msg('Нажмите «Рассчитать загрузку». Поверните 3D-план, выберите груз и откройте вкладку «Проверка». Неразмещённые места показаны с причинами. После изменения данных нужен новый расчёт.')],
  [msg('Передайте план загрузки'), msg('Проиграйте последовательность ползунком. Экспортируйте PDF со схемами, списком и координатами каждого места. Скачайте JSON-копию проекта, чтобы открыть её на другом устройстве.')],
]

export function HelpPage(props: HelpPageProps) {
  const [busy, setBusy] = useState<Busy>(null)

  const run = async (code: Language['code'], action: 'pdf' | 'online') => {
    if (busy) return
    setBusy({ code, action })
    try {
      const outcome = action === 'pdf' ? await props.onSaveManual(code) : await props.onOpenOnline(code)
      const message = action === 'pdf' ? operationNotice('saveManual', outcome).message : outcome.status === 'error' ? errorMessage(outcome.code) : undefined
      if (message) props.onNotice(t(message))
    } finally {
      setBusy(null)
    }
  }

  return (
    <section className="page help" aria-labelledby="help-title">
      <header className="page__head">
        <div>
          <p className="eyebrow">{t('ОТ СПИСКА К ПОНЯТНОМУ ПЛАНУ')}</p>
          <h1 id="help-title">{t('У каждого груза своё место')}</h1>
          <p className="muted">{t('Четыре шага к готовому плану загрузки.')}</p>
        </div>
      </header>
      <div className="help__columns">
        <section className="card help__guides" aria-labelledby="help-guides">
          <h2 id="help-guides">{t('Руководства без интернета')}</h2>
          <p className="muted">{t('Руководства на всех языках интерфейса встроены в приложение. Сохраните PDF на нужном языке в любую папку; сеть не нужна.')}</p>
          <ul className="help__languages">
            {props.languages.map((language) => {
              const name = t(language.name)
              const rowBusy = busy?.code === language.code
              return (
                <li key={language.code} className={rowBusy ? 'help__language help__language--busy' : 'help__language'} aria-busy={rowBusy || undefined}>
                  <span className="help__language-name">{name}</span>
                  {rowBusy ? <span className="spinner" aria-hidden="true" /> : null}
                  <Button size="sm" disabled={busy !== null} aria-label={t('Сохранить PDF: {p0}', { p0: name })} onClick={() => void run(language.code, 'pdf')}>
                    <Download size={14} aria-hidden="true" />
                    {t('Сохранить PDF')}
                  </Button>
                  <Button variant="ghost" size="sm" disabled={busy !== null} aria-label={t('Открыть онлайн-руководство: {p0}', { p0: name })} onClick={() => void run(language.code, 'online')}>
                    <ExternalLink size={14} aria-hidden="true" />
                    {t('Онлайн')}
                  </Button>
                </li>
              )
            })}
          </ul>
          <p className="muted help__note">{t('Онлайн-руководство открывается в браузере и требует сети. PDF без сети работают всегда.')}</p>
        </section>
        <div className="help__side">
          <section className="card">
            <h3>{t('Планировщик на вашем устройстве')}</h3>
            <p>{t('Планируйте без аккаунта. После подготовки приложение работает без сети.')}</p>
            <p className="muted">{t('Сохраните файл .stowra для резервной копии и переноса на другое устройство.')}</p>
          </section>
          <section className="card">
            <h3>{t('Облако')}</h3>
            <p>{t('Облако — синхронизация, резервные копии и защищённые 3D-ссылки.')}</p>
            <Button size="sm" onClick={props.onOpenCloud}>
              {t('Облако')}
            </Button>
          </section>
        </div>
      </div>
      <ol className="help__steps reflow-grid">
        {STEPS.map(([title, text], index) => (
          <li key={title} className="card help__step">
            <span className="help__step-number">{String(index + 1).padStart(2, '0')}</span>
            <h3>{t(title)}</h3>
            <p className="muted">{t(text)}</p>
          </li>
        ))}
      </ol>
      <section className="card help__notes">
        <h3>{t('Что учитывает расчёт')}</h3>
        <p className="muted">{t('Границы транспорта и дверного проёма, повороты, вертикальное положение, запрет штабелирования, размещение только на полу, горизонтальные зазоры и заявленный вес. Цилиндры проверяются как круги. Груз сверху должен полностью опираться на одну поверхность, для которой вы разрешили штабелирование.')}</p>
        <h3>{t('Что нужно проверить перед отправкой')}</h3>
        <p className="muted">{t('Расчёт подбирает допустимую геометрию эвристическим методом и не гарантирует математически оптимальную загрузку. Прочность упаковки, крепление, доступ погрузчика, реальные ограничения перевозки и безопасность транспорта проверяются отдельно. Неизвестный вес не считается нулевым; если данных не хватает, центр тяжести не показывается.')}</p>
        <h3>{t('Об исходном примере')}</h3>
        <p className="muted">{t('Стартовый проект — учебный пример из отчёта об оборудовании. Размеры и количества демонстрационные; проверьте вес и правила размещения перед реальной загрузкой.')}</p>
        <div>
          <Button size="sm" onClick={props.onLegacyExample}>
            {t('Пример с оборудованием')}
          </Button>
        </div>
      </section>
      <details className="card help__tools">
        <summary>{t('Другие инструменты')}</summary>
        <div className="page__actions">
          <Button size="sm" title={t('Отдельный вход на вашем собственном сервере')} disabled={!props.onTeamServer} aria-describedby={props.onTeamServer ? undefined : 'help-tools-outside'} onClick={props.onTeamServer}>
            {t('Собственный сервер команды')}
          </Button>
          <Button size="sm" disabled={!props.onFreight} aria-describedby={props.onFreight ? undefined : 'help-tools-outside'} onClick={props.onFreight}>
            {t('Биржа грузоперевозок')}
          </Button>
          <Button size="sm" disabled={!props.hasRows || !props.onRequestTransport} aria-describedby={props.onRequestTransport ? undefined : 'help-tools-outside'} onClick={props.onRequestTransport}>
            {t('Запросить транспорт')}
          </Button>
        </div>
        {!(props.onTeamServer && props.onFreight && props.onRequestTransport) && (
          <p id="help-tools-outside" className="muted help__note">{t(TOOLS_OUTSIDE)}</p>
        )}
      </details>
    </section>
  )
}
