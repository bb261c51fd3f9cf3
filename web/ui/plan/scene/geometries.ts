// The page's shared geometries: one box and one cylinder that every unit scales, with their edges as
// plain lines (the batches) and as wide lines (units drawn one by one). Made once for the page; every
// canvas that drew them lets go of them when it closes, and of three.js's own shared lookup texture.

import { BoxGeometry, CylinderGeometry, EdgesGeometry, Sprite, type Material, type Texture, type WebGLRenderer } from 'three'
import { LineSegmentsGeometry } from 'three/examples/jsm/lines/LineSegmentsGeometry.js'
import { EDGE_ANGLE_DEGREES } from './colours'

export const GEOMETRY = {
  box: new BoxGeometry(1, 1, 1),
  cylinder: new CylinderGeometry(0.5, 0.5, 1, 32, 1),
}
export const EDGES = {
  box: new EdgesGeometry(GEOMETRY.box, EDGE_ANGLE_DEGREES),
  cylinder: new EdgesGeometry(GEOMETRY.cylinder, EDGE_ANGLE_DEGREES),
}
export const LINE_EDGES = {
  box: new LineSegmentsGeometry().fromEdgesGeometry(EDGES.box),
  cylinder: new LineSegmentsGeometry().fromEdgesGeometry(EDGES.cylinder),
}

// The one quad three.js gives every sprite (the labels).
const SPRITE_GEOMETRY = new Sprite().geometry

// The lookup texture three.js makes once and gives every standard material of every renderer; it is
// reached only through a drawn material's uniforms.
let lookup: Texture | null = null

/** Notes three.js's shared lookup texture from a standard material this renderer has drawn. */
export function note_shared_lookup(renderer: WebGLRenderer, material: Material): void {
  lookup ??= (renderer.properties.get(material) as { uniforms?: { dfgLUT?: { value: Texture | null } } }).uniforms?.dfgLUT?.value ?? null
}

/**
 * A renderer that drew one of the page-wide geometries (ours and the labels' quad) or the shared lookup
 * texture listens on it until it is disposed, so every closed view would stay reachable from these
 * module-level objects with its whole renderer and its context; a renderer that still draws them uploads
 * them again on its next frame.
 */
export function release_shared_geometries(): void {
  for (const set of [GEOMETRY, EDGES, LINE_EDGES]) for (const geometry of Object.values(set)) geometry.dispose()
  SPRITE_GEOMETRY.dispose()
  lookup?.dispose()
}
