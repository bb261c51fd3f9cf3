// The first-person view's input: movement keys (taken before every other handler), Home and Escape,
// looking with a locked pointer or a right-button or one-finger drag, a one-finger tap or a click to
// place at the crosshair, the pointer lock's comings and goings, and the on-screen controls' commands.
// Leaving the view takes every listener off, ends every movement and gives the canvas back as it was.

import { useEffect, type MutableRefObject, type RefObject } from 'react'
import type { Equipment, Placement } from '../../../engine/core/model'
import { MOVE_KEYS, type FirstPersonCommand } from './firstPerson'
import type { FirstPersonWalker } from './firstPersonWalker'
import type { SceneEditor } from './Scene'

const TAP_SLOP_PX = 3
/** Clicks this soon after a touch are the touch's own. */
const TOUCH_CLICK_MS = 600

/** The rig's properties as they are now, for listeners that live as long as the view. */
export interface RigLatest {
  body: Equipment
  placements: readonly Placement[]
  editor: SceneEditor | undefined
  onSelect: (placement: Placement | null) => void
  onAimChange?: ((aimed: boolean) => void) | undefined
  onLockRefused?: ((refused: boolean) => void) | undefined
  /** Told when the pointer is locked to the view or released. */
  onLockChange?: ((locked: boolean) => void) | undefined
}

/** Focus in a field, list, button, editable element or dialog keeps the keys for itself. */
function focusOwnsKeys(): boolean {
  const el = document.activeElement
  if (!el || el === document.body) return false
  if (el instanceof HTMLCanvasElement) return false
  const tag = el.tagName
  return tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA' || tag === 'BUTTON' || (el as HTMLElement).isContentEditable || el.closest('dialog, [role="dialog"]') !== null
}

export function useFirstPersonInput(walker: FirstPersonWalker, latest: RefObject<RigLatest>, commands: MutableRefObject<((command: FirstPersonCommand) => void) | null>) {
  useEffect(() => {
    const { canvas } = walker
    const props = () => latest.current!
    const previousTabIndex = canvas.getAttribute('tabindex')
    canvas.tabIndex = 0
    const hasKeys = () => !focusOwnsKeys() && (document.activeElement === canvas || walker.locked() || (document.activeElement?.contains(canvas) ?? false))
    const lockRefused = () => {
      walker.lockError = true
      walker.publish(true)
      props().onLockRefused?.(true)
    }
    const toggleLook = () => {
      if (walker.locked()) document.exitPointerLock()
      else {
        try {
          const request = canvas.requestPointerLock() as unknown
          if (request instanceof Promise) request.catch(() => lockRefused())
        } catch {
          lockRefused()
        }
      }
    }
    const placeAtCrosshair = () => {
      const { editor: e, onSelect } = props()
      const a = walker.aim
      if (e?.placing) {
        if (a.position && e.onPlace) e.onPlace(a.position)
      } else if (e?.surfacePlacement) {
        if (a.position) e.onDraft?.(a.position)
      } else onSelect(a.kind === 'cargo' ? a.unit : null)
    }

    const onKeyDown = (e: KeyboardEvent) => {
      if (!hasKeys()) return
      walker.fast = e.shiftKey
      const action = MOVE_KEYS[e.code]
      if (action) {
        e.preventDefault()
        e.stopImmediatePropagation()
        if (!e.repeat) walker.startMove(action)
        return
      }
      if (e.code === 'Home') {
        e.preventDefault()
        e.stopImmediatePropagation()
        walker.resetPose(props().body)
        return
      }
      if (e.key === 'Escape' && (walker.locked() || walker.held.size > 0 || walker.look !== null)) {
        e.preventDefault()
        e.stopImmediatePropagation()
        walker.stopAll()
        if (walker.locked()) document.exitPointerLock()
      }
    }
    const onKeyUp = (e: KeyboardEvent) => {
      walker.fast = e.shiftKey
      const action = MOVE_KEYS[e.code]
      if (action) walker.endMove(action)
    }
    const onMouseMove = (e: MouseEvent) => {
      if (walker.locked()) walker.lookBy(e.movementX, e.movementY)
    }
    let tap: { id: number; x: number; y: number } | null = null
    let touchedAt = 0
    const onPointerDown = (e: PointerEvent) => {
      if (e.pointerType === 'touch') {
        touchedAt = performance.now()
        // A second finger cancels the tap and the look.
        if (tap || walker.look) {
          tap = null
          walker.look = null
          return
        }
        tap = { id: e.pointerId, x: e.clientX, y: e.clientY }
        walker.look = { id: e.pointerId, x: e.clientX, y: e.clientY }
        canvas.setPointerCapture(e.pointerId)
        walker.publish(true)
        return
      }
      if (e.button === 2) {
        walker.look = { id: e.pointerId, x: e.clientX, y: e.clientY }
        canvas.setPointerCapture(e.pointerId)
        walker.publish(true)
      }
    }
    const onPointerMove = (e: PointerEvent) => {
      const drag = walker.look
      if (!drag || drag.id !== e.pointerId || walker.locked()) return
      if (tap && Math.hypot(e.clientX - tap.x, e.clientY - tap.y) > TAP_SLOP_PX) tap = null
      walker.look = { ...drag, x: e.clientX, y: e.clientY }
      walker.lookBy(e.clientX - drag.x, e.clientY - drag.y)
    }
    const onPointerUp = (e: PointerEvent) => {
      if (walker.look?.id === e.pointerId) {
        walker.look = null
        walker.publish(true)
      }
      if (tap?.id === e.pointerId) {
        tap = null
        placeAtCrosshair()
      }
    }
    const onPointerCancel = (e: PointerEvent) => {
      if (walker.look?.id === e.pointerId) walker.look = null
      tap = null
      walker.publish(true)
    }
    const onClick = (e: MouseEvent) => {
      if (performance.now() - touchedAt < TOUCH_CLICK_MS || e.button !== 0) return
      placeAtCrosshair()
    }
    const onContextMenu = (e: Event) => e.preventDefault()
    const onBlur = () => {
      if (!walker.locked()) walker.stopAll()
    }
    const onWindowBlur = () => {
      walker.stopAll()
      if (walker.locked()) document.exitPointerLock()
    }
    const onLockChange = () => {
      if (!walker.lockChanged()) return
      props().onLockChange?.(walker.locked())
      if (!walker.locked()) {
        walker.stopAll()
        // The keys stay with the view after the release, wherever the click that locked it left the focus.
        canvas.focus()
      } else {
        walker.lockError = false
        walker.publish(true)
        props().onLockRefused?.(false)
      }
    }
    commands.current = (command) => {
      switch (command.action) {
        case 'stop':
          return walker.stopAll()
        case 'reset':
          canvas.focus()
          return walker.resetPose(props().body)
        case 'look':
          return toggleLook()
        case 'place':
          return placeAtCrosshair()
        default:
          if (!command.active) return walker.endMove(command.action)
          canvas.focus()
          return walker.startMove(command.action)
      }
    }

    const listeners: [EventTarget, string, EventListener, boolean?][] = [
      [window, 'keydown', onKeyDown as EventListener, true],
      [window, 'keyup', onKeyUp as EventListener, true],
      [window, 'blur', onWindowBlur],
      [document, 'mousemove', onMouseMove as EventListener],
      [document, 'pointerlockchange', onLockChange],
      [document, 'pointerlockerror', lockRefused],
      [canvas, 'pointerdown', onPointerDown as EventListener],
      [canvas, 'pointermove', onPointerMove as EventListener],
      [canvas, 'pointerup', onPointerUp as EventListener],
      [canvas, 'pointercancel', onPointerCancel as EventListener],
      [canvas, 'lostpointercapture', onPointerCancel as EventListener],
      [canvas, 'click', onClick as EventListener],
      [canvas, 'contextmenu', onContextMenu],
      [canvas, 'blur', onBlur],
    ]
    for (const [target, type, listener, capture] of listeners) target.addEventListener(type, listener, capture)
    return () => {
      for (const [target, type, listener, capture] of listeners) target.removeEventListener(type, listener, capture)
      commands.current = null
      walker.held.clear()
      walker.look = null
      if (walker.locked()) {
        document.exitPointerLock()
        // The listener that would hear the release has just gone.
        walker.lockChanged()
        props().onLockChange?.(false)
      }
      if (previousTabIndex === null) canvas.removeAttribute('tabindex')
      else canvas.setAttribute('tabindex', previousTabIndex)
      walker.unpublish()
      props().onAimChange?.(false)
      props().onLockRefused?.(false)
    }
  }, [walker, latest, commands])
}
