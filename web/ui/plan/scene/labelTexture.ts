// Draws a label onto a canvas texture as labels.ts lays it out, and draws CJK labels again once
// their face has loaded (before that the canvas falls back to a face without those characters).

import { CanvasTexture, LinearFilter, SRGBColorSpace } from 'three'
import { LABEL_FONT, LABEL_FONT_FAMILY, LABEL_RADIUS_PX, label_layout, needs_cjk_font, type LabelLayout } from './labels'

export interface LabelTexture {
  texture: CanvasTexture
  layout: LabelLayout
}

function paint(canvas: HTMLCanvasElement, text: string, chosen: boolean): LabelLayout {
  const measure = canvas.getContext('2d')!
  measure.font = LABEL_FONT
  const layout = label_layout(measure.measureText(text).width, chosen)
  canvas.width = layout.width
  canvas.height = layout.height
  const ctx = canvas.getContext('2d')!
  ctx.clearRect(0, 0, layout.width, layout.height)
  ctx.fillStyle = layout.background
  ctx.beginPath()
  ctx.roundRect(0.5, 0.5, layout.width - 1, layout.height - 1, LABEL_RADIUS_PX)
  ctx.fill()
  ctx.font = LABEL_FONT
  ctx.fillStyle = layout.colour
  ctx.textAlign = 'center'
  ctx.textBaseline = 'middle'
  ctx.fillText(text, layout.width / 2, layout.height / 2 + 1)
  return layout
}

export function draw_label_texture(text: string, chosen: boolean): LabelTexture {
  const canvas = document.createElement('canvas')
  const layout = paint(canvas, text, chosen)
  const texture = new CanvasTexture(canvas)
  texture.colorSpace = SRGBColorSpace
  texture.minFilter = LinearFilter
  texture.generateMipmaps = false
  return { texture, layout }
}

/** Resolves once the CJK face is ready (at once when the text needs none or fonts cannot be asked). */
export function when_label_font_ready(text: string): Promise<boolean> {
  if (!needs_cjk_font(text) || typeof document === 'undefined' || !document.fonts) return Promise.resolve(false)
  return document.fonts.load(LABEL_FONT, text).then(
    (faces) => faces.some((f) => f.family.replace(/"/g, '') === LABEL_FONT_FAMILY),
    () => false,
  )
}

export function repaint_label(label: LabelTexture, text: string, chosen: boolean): void {
  label.layout = paint(label.texture.image as HTMLCanvasElement, text, chosen)
  label.texture.needsUpdate = true
}
