// The drawing of a pallet's contents, from above or from the side, each box with its assembly step.
import { useState } from 'react'
import type { PalletRecord } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { useLanguage } from '../kit/useLanguage'
import { Segment, Segmented } from '../kit/Segmented'
import { pallet_drawing, PREVIEW_COLOURS as C, type PreviewView } from './palletPreview'

export function PalletPreview({ record }: { record: PalletRecord }) {
  useLanguage()
  const [view, setView] = useState<PreviewView>('top')
  const drawing = pallet_drawing(record, view)
  const views: [PreviewView, string][] = [
    ['top', t('Вид сверху')],
    ['side', t('Вид сбоку')],
  ]
  return (
    <div className="pallet-preview">
      <Segmented label={t('Схема размещения на паллете')} className="pallet-preview__views">
        {views.map(([key, label]) => (
          <Segment key={key} aria-pressed={view === key} onClick={() => setView(key)}>
            {label}
          </Segment>
        ))}
      </Segmented>
      <svg className="pallet-preview__drawing" viewBox={drawing.viewBox} role="img" aria-label={t('Схема размещения на паллете')}>
        <rect {...drawing.deck} fill={C.deck} stroke={C.deckOutline} strokeWidth={0.6} />
        {drawing.boxes.map((b) => (
          <g key={`${b.step}`}>
            <title>{b.title}</title>
            <rect x={b.x} y={b.y} width={b.width} height={b.height} fill={b.colour} stroke={C.boxOutline} strokeWidth={0.3} />
            <text x={b.x + b.width / 2} y={b.y + b.height / 2} fontSize={5} textAnchor="middle" dominantBaseline="central" fill={C.step}>
              {b.step}
            </text>
          </g>
        ))}
      </svg>
    </div>
  )
}
