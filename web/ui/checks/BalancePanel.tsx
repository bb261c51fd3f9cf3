// Cargo balance of the shown container: centre of gravity, mass by halves and the profile's limits.
import { BALANCE_TEXTS } from '../../engine/core/analysisTexts'
import { container_balance } from '../../engine/core/containerBalance'
import type { Plan, Project } from '../../engine/core/model'
import { useFormats } from '../kit/measurements'
import { BALANCE } from './texts'
import { balance_rows, center, halves_rows, mass, percent, profile_source } from './view'
import { Table, TableHead } from '../kit/Table'

export interface BalancePanelProps {
  project: Project
  plan: Plan | undefined
  container: number
  /** Opens the built-in profile's source outside the program. */
  onOpenLink: (url: string) => void
}

export function BalancePanel({ project, plan, container, onOpenLink }: BalancePanelProps) {
  const f = useFormats()
  const r = container_balance(project, plan ?? null, container)
  const figuresShown = r.status === 'calculated' || r.status === 'incomplete' || r.status === 'empty'
  const source = profile_source(r)
  const n = r.normalizedCenter
  return (
    <section className="checks-panel" aria-label={f.tr(BALANCE_TEXTS.title)} data-status={r.status}>
      <h3 className="checks-panel__title">
        {f.tr(BALANCE_TEXTS.title)} <span className="checks-panel__sub">{f.tr(BALANCE.vehicle, { p0: container + 1 })}</span>
      </h3>
      <p className="checks-note">{f.tr(BALANCE_TEXTS.notes.savedPlan)}</p>
      {r.reason && <p className="checks-status-line">{f.tr(r.reason)}</p>}
      {figuresShown && (
        <>
          <dl className="checks-figures">
            <Item label={f.tr(BALANCE.knownMass)} value={mass(f, r.knownMass)} />
            <Item label={f.tr(BALANCE.center)} value={center(f, r.cargoCenter)} />
            <Item label={f.tr(BALANCE.position)} value={n ? `X ${percent(f, n.x)} / Y ${percent(f, n.y)} / Z ${percent(f, n.z)}` : '—'} />
            {r.configured && <Item label={f.tr(BALANCE.grossMass)} value={mass(f, r.grossMass)} />}
            {r.configured && <Item label={f.tr(BALANCE.grossCenter)} value={center(f, r.grossCenter)} />}
          </dl>
          <p className="checks-note">{f.tr(BALANCE_TEXTS.notes.axes)}</p>
          {r.uniformDensityAssumed && <p className="checks-note">{f.tr(BALANCE.uniform)}</p>}
          {r.unplaced > 0 && <p className="checks-note">{f.tr(BALANCE.unplaced, { p0: r.unplaced })}</p>}
          {r.unknownMass > 0 ? (
            <p className="checks-note">{f.tr(BALANCE_TEXTS.notes.unknownMass)}</p>
          ) : (
            (r.cargoMass ?? 0) > 0 && (
              <Table className="checks-table" aria-label={f.tr(BALANCE.halvesTitle)}>
                <caption>{f.tr(BALANCE.halvesTitle)}</caption>
                <TableHead columns={BALANCE.halvesColumns.map((c) => f.tr(c))} />
                <tbody>
                  {halves_rows(f, r).map((h) => (
                    <tr key={h.label}>
                      <th scope="row">{h.label}</th>
                      <td>{h.mass}</td>
                      <td>{h.share}</td>
                    </tr>
                  ))}
                </tbody>
              </Table>
            )
          )}
          {r.halves.crossingMass > 0 && (
            <p className="checks-note">
              {f.tr(BALANCE_TEXTS.notes.crossing)} {mass(f, r.halves.crossingMass)}
            </p>
          )}
        </>
      )}
      {r.configured && !r.profile && (
        <p className="checks-alert" role="alert">
          {f.tr(r.reason ?? BALANCE.invalid)}
        </p>
      )}
      {r.profile && (
        <>
          <h4 className="checks-panel__heading">{f.tr(r.profile === 'ctu-2014' ? BALANCE.ctu : BALANCE.custom)}</h4>
          {r.profile === 'ctu-2014' && <p className="checks-note">{f.tr(BALANCE_TEXTS.notes.ctuReference)}</p>}
          {source?.kind === 'text' && <p className="checks-source">{source.text}</p>}
          {source?.kind === 'link' && (
            <a
              className="checks-link"
              href={source.url}
              onClick={(e) => {
                e.preventDefault()
                onOpenLink(source.url)
              }}
            >
              {f.tr(BALANCE.source)}
            </a>
          )}
          <Table className="checks-table">
            <TableHead columns={BALANCE.columns.map((c) => f.tr(c))} />
            <tbody>
              {balance_rows(f, r).map((row) => (
                <tr key={row.label} data-status={row.key}>
                  <th scope="row">{row.label}</th>
                  <td>{row.value}</td>
                  <td>{row.limit}</td>
                  <td className="checks-status">{row.status}</td>
                </tr>
              ))}
            </tbody>
          </Table>
        </>
      )}
      {!r.configured && <p className="checks-note">{f.tr(BALANCE.noProfile)}</p>}
      <p className="checks-note">
        {f.tr(BALANCE_TEXTS.notes.notPermission)} {f.tr(BALANCE_TEXTS.notes.cornersNotCalculated)}
      </p>
    </section>
  )
}

function Item({ label, value }: { label: string; value: string }) {
  return (
    <div className="checks-figures__item">
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  )
}
