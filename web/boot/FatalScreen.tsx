// The screen shown when the page cannot start or the planner breaks, and the
// boundary that puts it up when rendering throws.
import { Component, type ReactNode } from 'react'
import { t } from '../engine/i18n'

export function FatalScreen({ onReload }: { onReload?: () => void }) {
  return (
    <div className="fatal" role="alert">
      <h1>{t('Не удалось открыть рабочее пространство')}</h1>
      {onReload ? (
        <button type="button" onClick={onReload}>
          {t('Перезагрузить')}
        </button>
      ) : null}
    </div>
  )
}

interface BoundaryProps {
  children: ReactNode
  // Called once when the planner has broken and the fatal screen replaced it.
  onFatal?: () => void
  reload?: () => void
}

export class FatalErrorBoundary extends Component<BoundaryProps, { failed: boolean }> {
  override state = { failed: false }

  static getDerivedStateFromError() {
    return { failed: true }
  }

  override componentDidCatch() {
    this.props.onFatal?.()
  }

  override render() {
    if (this.state.failed) return <FatalScreen onReload={this.props.reload ?? (() => window.location.reload())} />
    return this.props.children
  }
}
