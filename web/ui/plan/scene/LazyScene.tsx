// The 3D scene loaded only when first shown, behind its loading text.
import { Suspense, lazy } from 'react'
import { msg, t } from '../../../engine/i18n'
import type { SceneProps } from './Scene'

const Scene = lazy(() => import('./Scene'))

export interface LazySceneProps extends SceneProps {
  /** The source text shown while the 3D code loads. */
  loading?: string
}

export function LazyScene({ loading = msg('Готовим 3D-план…'), ...props }: LazySceneProps) {
  return (
    <Suspense fallback={<p className="scene-loading">{t(loading)}</p>}>
      <Scene {...props} />
    </Suspense>
  )
}
