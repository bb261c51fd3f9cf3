// The first-person camera between frames: its pose, the movements held, a look drag, the aim, and the
// dataset keys that tell the outside about them (refreshed at most every 80 ms, at once on any change of
// lock, look or movement). The rig and its input listeners share one walker per view.

import type { PerspectiveCamera } from 'three'
import type { Equipment } from '../../../engine/core/model'
import { NO_AIM, type Aim } from './firstPersonAim'
import { first_person_look, first_person_start_pose, type FirstPersonPose, type MoveAction } from './firstPerson'

const DATASET_INTERVAL_MS = 80
const DATASET_KEYS = [
  'cameraMode',
  'cameraX',
  'cameraY',
  'cameraZ',
  'cameraYaw',
  'cameraPitch',
  'cameraLocked',
  'cameraLockError',
  'firstPersonMoving',
  'firstPersonLookActive',
  'firstPersonAim',
  'firstPersonTarget',
] as const

type Size = Pick<Equipment, 'length' | 'width' | 'height'>

export class FirstPersonWalker {
  pose: FirstPersonPose
  readonly held = new Set<MoveAction>()
  fast = false
  /** A right-button or one-finger look drag: its pointer and where it last stood. */
  look: { id: number; x: number; y: number } | null = null
  aim: Aim = NO_AIM
  /** The aim is computed again on the next frame. */
  aimDirty = true
  lockError = false
  private lastDataset = 0
  private holdsLock = false

  constructor(
    readonly canvas: HTMLCanvasElement,
    readonly camera: PerspectiveCamera,
    private readonly invalidate: () => void,
    body: Size,
  ) {
    this.pose = first_person_start_pose(body)
  }

  /** Whether the pointer is locked to the canvas, as the last lock change said. */
  locked(): boolean {
    return this.holdsLock
  }

  /**
   * Follows a pointer lock change; true when the canvas's lock changed. Some engines still name the canvas
   * as the lock's element after a lock released with Escape, so a change while the canvas held the lock
   * always counts as its end.
   */
  lockChanged(): boolean {
    const before = this.holdsLock
    this.holdsLock = before ? false : document.pointerLockElement === this.canvas
    return this.holdsLock !== before
  }

  /** Puts the camera where the pose says and asks for a frame. */
  apply(): void {
    const { camera: c, pose: p } = this
    c.position.set(p.x, p.y, p.z)
    c.rotation.set(p.pitch, p.yaw, 0, 'YXZ')
    c.updateMatrixWorld()
    this.aimDirty = true
    this.invalidate()
  }

  publish(now: boolean): void {
    const t = performance.now()
    if (!now && t - this.lastDataset < DATASET_INTERVAL_MS) return
    this.lastDataset = t
    const { pose: p, aim } = this
    const d = this.canvas.dataset
    d.cameraMode = 'first-person'
    d.cameraX = p.x.toFixed(4)
    d.cameraY = p.y.toFixed(4)
    d.cameraZ = p.z.toFixed(4)
    d.cameraYaw = p.yaw.toFixed(4)
    d.cameraPitch = p.pitch.toFixed(4)
    d.cameraLocked = String(this.locked())
    d.cameraLockError = String(this.lockError)
    d.firstPersonMoving = String(this.held.size > 0)
    d.firstPersonLookActive = String(this.look !== null || this.locked())
    d.firstPersonAim = aim.kind
    d.firstPersonTarget = aim.kind === 'cargo' ? (aim.unit?.unitId ?? '') : aim.kind === 'floor' ? 'floor' : ''
  }

  /** Leaving the view takes every key off the canvas. */
  unpublish(): void {
    for (const key of DATASET_KEYS) delete this.canvas.dataset[key]
  }

  resetPose(body: Size): void {
    this.pose = first_person_start_pose(body)
    this.apply()
    this.publish(true)
  }

  lookBy(dx: number, dy: number): void {
    this.pose = first_person_look(this.pose, dx, dy)
    this.apply()
    this.publish(false)
  }

  startMove(action: MoveAction): void {
    this.held.add(action)
    this.publish(true)
    this.invalidate()
  }

  endMove(action: MoveAction): void {
    this.held.delete(action)
    this.publish(true)
  }

  stopAll(): void {
    this.held.clear()
    this.look = null
    this.publish(true)
  }
}
