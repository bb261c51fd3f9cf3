// What the first-person crosshair points at: a ray from the middle of the screen against the floor and
// the units (the ghost never counts), and where the draft would land there.

import { Raycaster, Vector2, Vector3, type Camera, type Intersection, type Object3D, type Scene } from 'three'
import type { Equipment, Placement } from '../../../engine/core/model'
import { placement_from_hit } from './firstPerson'
import type { ScenePlaceRequest, SceneEditor } from './Scene'

/** What an object of the scene stands for when a ray hits it. */
export interface HitTag {
  floor?: boolean
  placement?: Placement
  /** The placements of an instanced batch, by instance index. */
  items?: readonly { placement?: Placement }[]
  ghost?: boolean
}

export interface Aim {
  kind: 'cargo' | 'floor' | 'none'
  unit: Placement | null
  position: ScenePlaceRequest | null
}

export const NO_AIM: Aim = Object.freeze({ kind: 'none', unit: null, position: null })

function tagOf(hit: Intersection<Object3D>): { floor: boolean; unit: Placement | null } | null {
  const tag = hit.object.userData as HitTag
  if (tag.ghost) return null
  if (tag.floor) return { floor: true, unit: null }
  if (tag.placement) return { floor: false, unit: tag.placement }
  if (tag.items && hit.instanceId !== undefined) {
    const unit = tag.items[hit.instanceId]?.placement
    return unit ? { floor: false, unit } : null
  }
  return null
}

/** Whether the editor places or moves by pointing, so that an aim is only a target where the draft can land. */
const points = (editor: SceneEditor | undefined) => editor !== undefined && (editor.placing === true || editor.surfacePlacement === true)

/** The crosshair has a target: a hit, and where the editor points, a position for the draft. */
export function has_target(aim: Aim, editor: SceneEditor | undefined): boolean {
  if (aim.kind === 'none') return false
  return !points(editor) || aim.position !== null
}

/** Aims from the middle of the screen; reuse one aimer per view, it keeps its ray and scratch vectors. */
export class CrosshairAimer {
  private readonly raycaster = new Raycaster()
  private readonly centre = new Vector2(0, 0)
  private readonly normal = new Vector3()

  aim(scene: Scene, camera: Camera, editor: SceneEditor | undefined, body: Equipment): Aim {
    // The aim runs before the frame is drawn, when new meshes have not had their world matrices yet.
    scene.updateMatrixWorld()
    this.raycaster.setFromCamera(this.centre, camera)
    for (const hit of this.raycaster.intersectObjects(scene.children, true)) {
      const tag = tagOf(hit)
      if (!tag) continue
      const draft = editor?.draft ?? null
      let position: ScenePlaceRequest | null = null
      // The draft's own unit is a target, but nothing lands on itself.
      if (draft && editor && points(editor) && tag.unit?.unitId !== draft.unitId) {
        const n = hit.face ? this.normal.copy(hit.face.normal).transformDirection(hit.object.matrixWorld) : null
        position = placement_from_hit({ body, draft, point: hit.point, normal: n, step: editor.step ?? 10, support: tag.unit, placing: editor.placing === true, wall: editor.wall ?? 0 })
      }
      return { kind: tag.floor ? 'floor' : 'cargo', unit: tag.unit, position }
    }
    return NO_AIM
  }
}
