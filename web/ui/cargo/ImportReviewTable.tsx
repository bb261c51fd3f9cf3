// The rows of an import draft as the person reviews them: what was read, the quotations it was read from
// (marked where the program could not find them in the document), the warnings, and a choice per row.
import type { ImportDraftItem } from '../../engine/io/importDraft'
import type { ReviewDecision, ReviewRow } from '../../engine/io/importReview'
import { t } from '../../engine/i18n'
import { useMeasurements } from '../kit/measurements'
import { Table } from '../kit/Table'
import { DOC_TEXTS } from './documentImportTexts'

export interface ImportReviewTableProps {
  readonly rows: readonly ReviewRow[]
  readonly decisions: Readonly<Record<string, ReviewDecision>>
  readonly onDecide: (key: string, decision: ReviewDecision) => void
}

export function ImportReviewTable({ rows, decisions, onDecide }: ImportReviewTableProps) {
  const m = useMeasurements()
  const figure = (value: number | null, quantity: 'length' | 'mass') => (value === null ? '?' : m.n(value, quantity, 1))
  const sizes = (item: ImportDraftItem) => [item.length, item.width, item.height].map((v) => figure(v, 'length')).join(' × ')
  return (
    <Table className="cargo-docimport-review">
      <thead>
        <tr>
          <th scope="col">{t(DOC_TEXTS.importColumn)}</th>
          <th scope="col">{t(DOC_TEXTS.cargo)}</th>
          <th scope="col">{m.system === 'imperial' ? t(DOC_TEXTS.sizesImperial) : t(DOC_TEXTS.sizes)}</th>
          <th scope="col">{t(DOC_TEXTS.quantity)}</th>
          <th scope="col">{`${t(DOC_TEXTS.weight)}, ${m.u('mass')}`}</th>
          <th scope="col">{t(DOC_TEXTS.sources)}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map(({ item, complete, unverified }, index) => (
          <tr key={item.key} className={unverified ? 'is-unverified' : undefined}>
            <td>
              <input
                type="checkbox"
                aria-label={t(DOC_TEXTS.acceptRow, { p0: index + 1 })}
                disabled={!complete}
                checked={complete && decisions[item.key] === 'accept'}
                onChange={(e) => onDecide(item.key, e.currentTarget.checked ? 'accept' : 'skip')}
              />
            </td>
            <td>
              {item.name || '?'}
              {unverified ? <span className="cargo-docimport-mark">{t(DOC_TEXTS.unverified)}</span> : null}
              {item.warnings.map((warning, i) => (
                <small key={i} className="cargo-hint cargo-docimport-warning">
                  {t(warning)}
                </small>
              ))}
            </td>
            <td>{sizes(item)}</td>
            <td>{item.quantity ?? '?'}</td>
            <td>{figure(item.weight, 'mass')}</td>
            <td>
              <ul className="cargo-docimport-quotes">
                {item.sources.map((source, i) => (
                  <li key={i} className={source.verified ? undefined : 'is-unverified'}>
                    <q>{source.quote}</q> {source.page === null ? null : <small>{t(DOC_TEXTS.page, { p0: source.page })}</small>}
                    {source.verified ? null : <small> · {t(DOC_TEXTS.unverified)}</small>}
                  </li>
                ))}
              </ul>
            </td>
          </tr>
        ))}
      </tbody>
    </Table>
  )
}
