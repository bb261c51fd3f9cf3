// The frames of a drag. While a unit is dragged the camera stands still and only its ghost and measures
// move, so the rest of the scene is drawn once, kept as a picture, and every frame shows that picture with
// the moving parts drawn over it. The depth of that one full drawing stays in the canvas (its buffers are
// preserved and the moving parts write no depth), so they are still hidden behind the cargo in front.

import { useFrame, useThree } from '@react-three/fiber'
import { useEffect, useMemo, type RefObject } from 'react'
import { FramebufferTexture, Mesh, OrthographicCamera, PlaneGeometry, Scene as ThreeScene, ShaderMaterial, Vector2, type Camera, type Object3D } from 'three'

/** The layer the moving parts and the lights are drawn on over the picture. */
const MOVING_LAYER = 7

interface Picture {
  texture: FramebufferTexture
  /** The drawing buffer size and camera the picture was taken with. */
  key: string
}

function pictureKey(size: Vector2, camera: Camera): string {
  return `${size.x}x${size.y}|${camera.matrixWorld.elements.join(',')}|${camera.projectionMatrix.elements.join(',')}`
}

interface Screen {
  scene: ThreeScene
  camera: OrthographicCamera
  material: ShaderMaterial
  size: Vector2
  picture: Picture | null
}

function createScreen(): Screen {
  const material = new ShaderMaterial({
    uniforms: { picture: { value: null } },
    vertexShader: 'varying vec2 vUv; void main() { vUv = uv; gl_Position = vec4(position.xy, 0.0, 1.0); }',
    fragmentShader: 'uniform sampler2D picture; varying vec2 vUv; void main() { gl_FragColor = texture2D(picture, vUv); }',
    depthTest: false,
    depthWrite: false,
  })
  const scene = new ThreeScene()
  scene.add(new Mesh(new PlaneGeometry(2, 2), material))
  return { scene, camera: new OrthographicCamera(), material, size: new Vector2(), picture: null }
}

/** Lives as long as the editor's canvas; draws the frames while `dragging`. */
export function DragFrames({ moving, dragging }: { moving: RefObject<Object3D | null>; dragging: boolean }) {
  const gl = useThree((s) => s.gl)
  const screen = useMemo(createScreen, [])
  // The picture's shader is built while the editor opens: a software renderer takes a good part of a second
  // for it, which would otherwise stall the first frame of the first drag.
  useEffect(() => {
    gl.compile(screen.scene, screen.camera)
    return () => {
      screen.material.dispose()
      ;(screen.scene.children[0] as Mesh).geometry.dispose()
    }
  }, [gl, screen])
  return dragging ? <PictureFrames moving={moving} screen={screen} /> : null
}

function PictureFrames({ moving, screen }: { moving: RefObject<Object3D | null>; screen: Screen }) {
  const invalidate = useThree((s) => s.invalidate)

  useEffect(() => {
    invalidate()
    return () => {
      screen.picture?.texture.dispose()
      screen.picture = null
      screen.material.uniforms.picture!.value = null
      // The next frame is drawn whole again.
      invalidate()
    }
  }, [screen, invalidate])

  // A positive priority makes this the frame's only drawing.
  useFrame(({ gl, scene, camera }) => {
    const parts = moving.current
    gl.getDrawingBufferSize(screen.size)
    const key = pictureKey(screen.size, camera)
    const autoClear = gl.autoClear
    if (screen.picture?.key !== key) {
      if (parts) parts.visible = false
      gl.render(scene, camera)
      if (parts) parts.visible = true
      screen.picture?.texture.dispose()
      const texture = new FramebufferTexture(screen.size.x, screen.size.y)
      gl.copyFramebufferToTexture(texture)
      screen.picture = { texture, key }
      screen.material.uniforms.picture!.value = texture
      scene.traverse((o) => {
        if ((o as { isLight?: boolean }).isLight) o.layers.enable(MOVING_LAYER)
      })
    } else {
      gl.autoClear = false
      gl.render(screen.scene, screen.camera)
    }
    if (!parts) {
      gl.autoClear = autoClear
      return
    }
    parts.traverse((o) => o.layers.enable(MOVING_LAYER))
    const mask = camera.layers.mask
    const background = scene.background
    camera.layers.set(MOVING_LAYER)
    scene.background = null
    gl.autoClear = false
    gl.render(scene, camera)
    gl.autoClear = autoClear
    scene.background = background
    camera.layers.mask = mask
  }, 1)

  return null
}
