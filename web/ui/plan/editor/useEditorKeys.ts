// The editor's own keys: they reach it from anywhere on the page but fields, lists, dialogs and
// modifier chords, and act on the draft, the camera or the editor itself.

import { useEffect, useRef } from 'react'
import { editor_key_action, key_target } from './editorRules'
import type { EditorDraft } from './useEditorDraft'

export interface EditorKeyActions {
  firstPerson: boolean
  aimed: boolean
  /** The pointer is locked to the first-person view, as the view last said. */
  pointerLocked: boolean
  /** The grid step in centimetres. */
  step: number
  cancel: () => void
  close: () => void
  leaveFirstPerson: () => void
  placeAtCrosshair: () => void
}

export function useEditorKeys(editing: EditorDraft, actions: EditorKeyActions) {
  const onKey = useRef<(e: KeyboardEvent) => void>(() => {})
  onKey.current = (e: KeyboardEvent) => {
    const { mode, hasDraft } = editing
    const action = editor_key_action(
      { key: e.key, code: e.code, ctrlKey: e.ctrlKey, metaKey: e.metaKey, altKey: e.altKey, target: key_target(document.activeElement) },
      { mode, firstPerson: actions.firstPerson, hasDraft, pointerLocked: actions.pointerLocked, aimed: actions.aimed },
    )
    if (!action) return
    e.preventDefault()
    switch (action.kind) {
      case 'nudge':
        return editing.nudge(action.axis, action.sign, actions.step)
      case 'rotate':
        return editing.rotate()
      case 'cancel':
        return actions.cancel()
      case 'close':
        return actions.close()
      case 'leaveFirstPerson':
        return actions.leaveFirstPerson()
      case 'apply':
        return editing.apply()
      case 'placeAtCrosshair':
        return actions.placeAtCrosshair()
      case 'remove':
        return void editing.remove()
      case 'none':
        return
    }
  }
  useEffect(() => {
    const listener = (e: KeyboardEvent) => onKey.current(e)
    window.addEventListener('keydown', listener)
    return () => window.removeEventListener('keydown', listener)
  }, [])
}
