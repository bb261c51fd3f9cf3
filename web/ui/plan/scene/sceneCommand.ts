// The requests a panel makes of the 3D scene, and how the scene passes each to the part inside the canvas
// that carries it out. A request is a fresh object each time, so that asking twice is seen twice.

import { useEffect, useRef, type MutableRefObject } from 'react'
import type { FirstPersonCommand } from './firstPerson'

export type SceneCommand =
  /** The camera back where its view starts: the orbit view's pose and fitted zoom, or the door in first person. */
  | { kind: 'reset' }
  /** A running drag ends without sending anything. */
  | { kind: 'cancelDrag' }
  /** The first-person view places at its crosshair, as a click there would. */
  | { kind: 'placeAtCrosshair' }

/** Where the parts inside the canvas put what they offer while they are shown. */
export interface SceneHandles {
  resetCamera: MutableRefObject<(() => void) | null>
  cancelDrag: MutableRefObject<(() => void) | null>
  firstPerson: MutableRefObject<((command: FirstPersonCommand) => void) | null>
}

export function useSceneCommand(command: SceneCommand | null): SceneHandles {
  const resetCamera = useRef<(() => void) | null>(null)
  const cancelDrag = useRef<(() => void) | null>(null)
  const firstPerson = useRef<((command: FirstPersonCommand) => void) | null>(null)
  // A request the scene is mounted with was made of a view that has gone.
  const handled = useRef(command)
  useEffect(() => {
    if (command === null || command === handled.current) return
    handled.current = command
    switch (command.kind) {
      case 'reset':
        return resetCamera.current?.()
      case 'cancelDrag':
        return cancelDrag.current?.()
      case 'placeAtCrosshair':
        return firstPerson.current?.({ action: 'place' })
    }
  }, [command])
  return { resetCamera, cancelDrag, firstPerson }
}
