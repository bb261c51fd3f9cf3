// Labels as sprites drawn over everything at a constant size on screen: one per chosen unit, and the
// stage's own texts. Each frame only their scale follows the camera; React is not involved.

import { useFrame } from '@react-three/fiber'
import { useEffect, useMemo, useRef, useState } from 'react'
import { OrthographicCamera, PerspectiveCamera, Sprite, SpriteMaterial, Vector3 } from 'three'
import type { CargoRow } from '../../../engine/core/model'
import { LABEL_LIFT_M, label_world_size, type LabelSpec } from './labels'
import { draw_label_texture, repaint_label, when_label_font_ready } from './labelTexture'

const scratch = new Vector3()

export function TextLabel({ text, chosen, position, anchor = [0.5, 0] }: { text: string; chosen: boolean; position: [number, number, number]; anchor?: [number, number] }) {
  const label = useMemo(() => draw_label_texture(text, chosen), [text, chosen])
  const material = useMemo(() => new SpriteMaterial({ map: label.texture, depthTest: false, depthWrite: false, transparent: true }), [label])
  const sprite = useRef<Sprite>(null)
  const [, redrawn] = useState(0)

  useEffect(() => {
    let live = true
    void when_label_font_ready(text).then((loaded) => {
      if (!live || !loaded) return
      repaint_label(label, text, chosen)
      redrawn((n) => n + 1)
    })
    return () => {
      live = false
    }
  }, [label, text, chosen])

  useEffect(
    () => () => {
      material.dispose()
      label.texture.dispose()
    },
    [material, label],
  )

  useFrame(({ camera, size }) => {
    const s = sprite.current
    if (!s) return
    const [w, h] =
      camera instanceof PerspectiveCamera
        ? label_world_size(label.layout, { orthographic: false, distance: camera.position.distanceTo(s.getWorldPosition(scratch)), fovDegrees: camera.fov, viewHeightPx: size.height })
        : label_world_size(label.layout, { orthographic: true, zoom: (camera as OrthographicCamera).zoom })
    s.scale.set(w, h, 1)
  }, -1)

  return <sprite ref={sprite} material={material} position={position} center={anchor} renderOrder={1000} raycast={() => null} />
}

export function SceneLabels({ labels, rows }: { labels: readonly LabelSpec[]; rows: ReadonlyMap<string, CargoRow> }) {
  return (
    <>
      {labels.map((l) => {
        const p = l.placement
        if (!rows.has(p.cargoId)) return null
        return <TextLabel key={l.key} text={l.text} chosen={l.chosen} position={[(p.x + p.length / 2) / 100, (p.z + p.height) / 100 + LABEL_LIFT_M, (p.y + p.width / 2) / 100]} />
      })}
    </>
  )
}
