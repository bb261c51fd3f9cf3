// The catalogue page: reusable cargo rows for every project of the workspace.
import { Trash2 } from 'lucide-react'
import { fill } from '../../engine/core/messages'
import type { CargoRow, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { UnitSystemProvider, useMeasurements } from '../kit/measurements'
import { RowSymbol } from './RowSymbol'
import './cargo.css'
import { add_project_rows, copy_row } from '../../engine/core/catalogueRows'
import { catalogue_full_notice } from '../../session/cargo/catalogueActions'
import { Button } from '../kit/Button'
import { IconButton } from '../kit/IconButton'

interface ProductCodes {
  readonly codes?: readonly { scheme: string; value: string }[]
}

export interface CatalogPageProps {
  readonly project: Project
  readonly catalog: readonly CargoRow[]
  /** Codes of catalogue rows by row id. */
  readonly catalogIdentity?: Readonly<Record<string, ProductCodes | undefined>>
  readonly editsDisabled?: boolean
  readonly onEditProject: (patch: Partial<Project>) => boolean | Promise<boolean>
  readonly onPersistCatalog: (catalog: CargoRow[]) => boolean | Promise<boolean>
  readonly onNotice: (text: string) => void
}

export function CatalogPage(props: CatalogPageProps) {
  return (
    <UnitSystemProvider system={props.project.unitSystem ?? 'metric'}>
      <CatalogBody {...props} />
    </UnitSystemProvider>
  )
}

function CatalogBody({ project, catalog, catalogIdentity, editsDisabled = false, onEditProject, onPersistCatalog, onNotice }: CatalogPageProps) {
  const m = useMeasurements()

  const saveProjectRows = async () => {
    const { catalog: next, added, overflow } = add_project_rows(catalog, project.cargo)
    if (!(await onPersistCatalog(next))) return
    if (overflow > 0) onNotice(catalogue_full_notice())
    else onNotice(added > 0 ? fill(msg('{p0} позиций сохранено в каталог'), added) : msg('Все эти грузы уже есть в каталоге'))
  }

  const saveFirstRows = async () => {
    const { catalog: next, overflow } = add_project_rows([], project.cargo)
    if (!(await onPersistCatalog(next))) return
    onNotice(overflow > 0 ? catalogue_full_notice() : msg('Грузы проекта сохранены в каталог'))
  }

  const toProject = async (row: CargoRow) => {
    const cargo = [...project.cargo, copy_row(row)]
    const first = validate_project({ ...project, cargo })[0]
    if (first) {
      onNotice(first)
      return
    }
    if (await onEditProject({ cargo })) onNotice(fill(msg('{p0} добавлен в текущий проект'), row.name))
  }

  const remove = async (row: CargoRow) => {
    if (await onPersistCatalog(catalog.filter((r) => r.id !== row.id))) onNotice(msg('Позиция удалена из каталога'))
  }

  return (
    <section className="cargo-catalog" aria-labelledby="cargo-catalog-title">
      <header className="cargo-catalog__head">
        <div>
          <p className="cargo-eyebrow">{t('НЕ ВВОДИТЕ ОДНО И ТО ЖЕ ДВАЖДЫ')}</p>
          <h1 id="cargo-catalog-title">{t('Каталог грузов')}</h1>
          <p className="cargo-hint">{t('Сохраняйте типовые грузы и добавляйте их в новые загрузки.')}</p>
        </div>
        <Button variant="primary" disabled={editsDisabled || project.cargo.length === 0} onClick={() => void saveProjectRows()}>
          {t('Сохранить грузы проекта')}
        </Button>
      </header>
      {catalog.length === 0 ? (
        <div className="cargo-empty cargo-empty--card">
          <h3>{t('Ваши типовые грузы')}</h3>
          <p>{t('Добавьте грузы в планировщике и сохраните их здесь.')}</p>
          <p>{t('Размеры и правила размещения будут под рукой.')}</p>
          <Button disabled={editsDisabled || project.cargo.length === 0} onClick={() => void saveFirstRows()}>
            {t('Сохранить грузы текущего проекта')}
          </Button>
        </div>
      ) : (
        <ul className="cargo-tiles">
          {catalog.map((row) => {
            const codes = catalogIdentity?.[row.id]?.codes ?? []
            return (
              <li key={row.id} className="cargo-tile">
                <div className="cargo-name-line">
                  <RowSymbol row={row} />
                  <strong>{row.name}</strong>
                </div>
                <p className="cargo-sub">
                  <span>
                    {(row.shape === 'cylinder' ? [row.length, row.height] : [row.length, row.width, row.height]).map((v) => m.n(v, 'length', 1)).join(' × ')} {m.u('length')}
                  </span>
                  <span>
                    {row.weight === null ? t('Вес не задан') : m.text('{p0} кг/место', { p0: m.n(row.weight, 'mass', 1) })}
                    {' · '}
                    {row.stackable ? t('Штабелируется') : t('Без груза сверху')}
                  </span>
                </p>
                {codes.length > 0 ? <p className="cargo-codes">{codes.map((c) => `${c.scheme.toUpperCase()} ${c.value}`).join(' · ')}</p> : null}
                <div className="cargo-tile__actions">
                  <Button disabled={editsDisabled} onClick={() => void toProject(row)}>
                    {t('В проект')}
                  </Button>
                  <IconButton disabled={editsDisabled} label={t('Удалить из каталога {p0}', { p0: row.name })} onClick={() => void remove(row)}>
                    <Trash2 size={14} aria-hidden />
                  </IconButton>
                </div>
              </li>
            )
          })}
        </ul>
      )}
    </section>
  )
}
