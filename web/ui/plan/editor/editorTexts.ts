// The editor's status lines: what the draft's check says, what the scene's pointer would do, and the
// hints for the mouse and the keys, each in the current language.

import type { EditPreview } from '../../../engine/core/editor'
import type { EditorPreferences, Placement } from '../../../engine/core/model'
import { t } from '../../../engine/i18n'
import { coordinate_refusal, type Axis, type EditorMode } from './editorRules'

export interface EditorTextState {
  mode: EditorMode
  preview: EditPreview | null
  /** The preview waits for the keys being typed: it does not yet speak for the coordinates shown. */
  pending: boolean
  draft: Placement | null
  /** The coordinates the fields hold: a field that holds no number is named before any other check. */
  fields: Pick<Placement, Axis> | null
  locked: boolean
  disabled: boolean
  firstPerson: boolean
  aimed: boolean
  dragging: boolean
  tool: EditorPreferences['tool']
}

export function editor_texts(s: EditorTextState) {
  const checked = s.pending ? null : s.preview
  const missing = coordinate_refusal(s.fields)
  const stateLine = s.locked
    ? t('Снимите закрепление, чтобы переместить груз.')
    : missing !== null
      ? missing
      : checked?.error
      ? t(checked.error)
      : checked?.valid && checked.changed
        ? t('Пересечений нет. Опоры и ограничения соблюдены.')
        : t('Выберите новое положение в сцене или введите координаты.')
  const viewStatus = s.disabled
    ? t('Дождитесь окончания сохранения и повторите изменение.')
    : s.firstPerson && s.mode === 'add' && !s.aimed
      ? t('Наведите на пол или груз')
      : s.draft
        ? s.locked
          ? t('Груз закреплён')
          : s.mode === 'add' && !s.preview?.error
            ? t('Нажмите, чтобы поставить груз')
            : s.preview?.valid
              ? t('Положение допустимо')
              : t('Груз здесь не помещается')
        : ''
  const hint = s.firstPerson
    ? t('WASD — движение · Q/E — высота · правая кнопка — обзор · R — поворот')
    : s.mode === 'add'
      ? t('Левая кнопка — поставить блок · R — поворот · правая кнопка — камера')
      : s.dragging
        ? t('Отпустите груз, затем примените положение')
        : s.tool === 'surface'
          ? t('Нажмите на пол или верхнюю грань другого груза')
          : t('Перетащите выбранный груз · правая кнопка — камера · колесо — масштаб')
  const shortcuts = s.firstPerson ? hint : t('Стрелки — сдвиг · PgUp/PgDn — высота · R — поворот · Esc — отмена')
  return { stateLine, viewStatus, hint, shortcuts }
}
