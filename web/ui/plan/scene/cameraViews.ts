// The scene's camera views in the order the view switches offer them, with their names as source texts.
import type { ViewKind } from '../../../engine/core/model'
import { msg } from '../../../engine/i18n'

export const CAMERA_VIEWS: readonly { view: ViewKind; label: string }[] = [
  { view: 'perspective', label: msg('Перспектива') },
  { view: 'top', label: msg('Сверху') },
  { view: 'side', label: msg('Сбоку') },
  { view: 'door', label: msg('Со стороны двери') },
  { view: 'firstPerson', label: msg('От первого лица') },
]
