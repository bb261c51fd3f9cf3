// The 3D scene loaded only when first shown, behind its loading text.
import { Suspense, lazy } from 'react'
import { t } from '../../engine/i18n'
import type { SceneProps } from './Scene'

const Scene = lazy(() => import('./Scene'))

export function LazyScene(props: SceneProps) {
  return (
    <Suspense fallback={<p className="scene-loading">{t('Готовим 3D-план…')}</p>}>
      <Scene {...props} />
    </Suspense>
  )
}
