// The draft's distances to the container's walls, floor and ceiling; a negative one (the draft
// sticks out) is marked.

import { msg, t } from '../../../engine/i18n'
import type { Measurements } from '../../kit/measurements'
import type { WallDistances as Distances } from './editorRules'

export function WallDistances({ distances, m }: { distances: Distances; m: Measurements }) {
  const lines = [
    [msg('До глухого торца'), distances.back],
    [msg('До двери'), distances.front],
    [msg('До левой стенки'), distances.left],
    [msg('До правой стенки'), distances.right],
    [msg('Над полом'), distances.floor],
    [msg('До потолка'), distances.ceiling],
  ] as const
  return (
    <div className="editor-panel__distances">
      <h3>{t('Расстояния до границ контейнера')}</h3>
      <dl>
        {lines.map(([label, value]) => (
          <div key={label} className={value < 0 ? 'editor-panel__distance--negative' : undefined}>
            <dt>{t(label)}</dt>
            <dd>{`${m.n(value, 'length', 1)} ${m.u('length')}`}</dd>
          </div>
        ))}
      </dl>
    </div>
  )
}
