// The rows of an import draft as the person reviews them: what was read, the quotations it was read from
// (marked where the program could not find them in the document), the warnings, and a decision per row:
// a catalogue package, a new row (also saved to the catalogue), or skip, with the rules the document left open.
import { useState } from 'react'
import type { CargoRow } from '../../../engine/core/model'
import type { ImportDraftItem } from '../../../engine/io/importDraft'
import type { ReviewChoice, ReviewDecision, ReviewRow, RuleName } from '../../../engine/io/importReview'
import { t } from '../../../engine/i18n'
import { useMeasurements } from '../../kit/measurements'
import { Table } from '../../kit/Table'
import { DOC_TEXTS } from './documentImportTexts'

export interface ImportReviewTableProps {
  readonly rows: readonly ReviewRow[]
  readonly catalog: readonly CargoRow[]
  readonly decisions: Readonly<Record<string, ReviewDecision>>
  readonly onDecide: (key: string, decision: ReviewDecision) => void
}

// The select's value of a choice; a package's is its id after a prefix no fixed choice has.
const PACKAGE = 'package:'
const valueOf = (choice: ReviewChoice) => (typeof choice === 'object' ? PACKAGE + choice.packageId : choice)
const choiceOf = (value: string): ReviewChoice =>
  value.startsWith(PACKAGE) ? { packageId: value.slice(PACKAGE.length) } : (value as Exclude<ReviewChoice, object>)

const RULE_LABELS: Record<RuleName, string> = { upright: 'Только вертикально', stackable: 'Штабелируется', floorOnly: 'Только пол' }

export function ImportReviewTable({ rows, catalog, decisions, onDecide }: ImportReviewTableProps) {
  const m = useMeasurements()
  // A catalogue can hold thousands of packages: only the row being chosen lists them all, the others
  // their suggested packages and the one they took.
  const [listing, setListing] = useState<string | null>(null)
  const figure = (value: number | null, quantity: 'length' | 'mass') => (value === null ? '?' : m.n(value, quantity, 1))
  const sizes = (item: ImportDraftItem) => [item.length, item.width, item.height].map((v) => figure(v, 'length')).join(' × ')
  return (
    <Table>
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
        {rows.map(({ item, complete, unverified, suggested, openRules }, index) => {
          const decision = decisions[item.key]!
          const suggestedIds = new Set(suggested.map((p) => p.id))
          const chosen = typeof decision.choice === 'object' ? decision.choice.packageId : null
          const others = catalog.filter((p) => !suggestedIds.has(p.id) && (listing === item.key || p.id === chosen))
          const makesNew = decision.choice === 'new' || decision.choice === 'new-catalog'
          return (
            <tr key={item.key} className={unverified ? 'is-unverified' : undefined}>
              <td>
                <select
                  className="docimport-choice"
                  aria-label={t(DOC_TEXTS.acceptRow, { p0: index + 1 })}
                  disabled={!complete}
                  value={valueOf(decision.choice)}
                  onFocus={() => setListing(item.key)}
                  onPointerDown={() => setListing(item.key)}
                  onChange={(e) => onDecide(item.key, { ...decision, choice: choiceOf(e.currentTarget.value) })}
                >
                  {suggested.map((p) => (
                    <option key={p.id} value={PACKAGE + p.id}>
                      {t(DOC_TEXTS.fromCatalog, { p0: p.name })}
                    </option>
                  ))}
                  <option value="new">{t('Новая позиция')}</option>
                  <option value="new-catalog">{t(DOC_TEXTS.asNewInCatalog)}</option>
                  <option value="skip">{t(DOC_TEXTS.skip)}</option>
                  {others.length > 0 ? (
                    <optgroup label={t('Каталог грузов')}>
                      {others.map((p) => (
                        <option key={p.id} value={PACKAGE + p.id}>
                          {t(DOC_TEXTS.fromCatalog, { p0: p.name })}
                        </option>
                      ))}
                    </optgroup>
                  ) : null}
                </select>
              </td>
              <td>
                {item.name || '?'}
                {unverified ? <span className="docimport-mark">{t(DOC_TEXTS.unverified)}</span> : null}
                {item.warnings.map((warning, i) => (
                  <small key={i} className="docimport-hint docimport-warning">
                    {t(warning)}
                  </small>
                ))}
                {complete && makesNew && openRules.length > 0 ? (
                  <span className="docimport-rules">
                    <small>{t(DOC_TEXTS.openRules)}</small>
                    {openRules.map((rule) => (
                      <label key={rule} className="docimport-check">
                        <input
                          type="checkbox"
                          checked={decision.rules[rule]}
                          onChange={(e) => onDecide(item.key, { ...decision, rules: { ...decision.rules, [rule]: e.currentTarget.checked } })}
                        />
                        <span>{t(RULE_LABELS[rule])}</span>
                      </label>
                    ))}
                  </span>
                ) : null}
              </td>
              <td>{sizes(item)}</td>
              <td>{item.quantity ?? '?'}</td>
              <td>{figure(item.weight, 'mass')}</td>
              <td>
                <ul className="docimport-quotes">
                  {item.sources.map((source, i) => (
                    <li key={i} className={source.verified ? undefined : 'is-unverified'}>
                      <q>{source.quote}</q> {source.page === null ? null : <small>{t(DOC_TEXTS.page, { p0: source.page })}</small>}
                      {source.verified ? null : <small> · {t(DOC_TEXTS.unverified)}</small>}
                    </li>
                  ))}
                </ul>
              </td>
            </tr>
          )
        })}
      </tbody>
    </Table>
  )
}
