// The scene fixture page built with Vite and served from loopback under the application's policy,
// with a Chromium that draws WebGL in software; shared by the scene's browser suite and the scene benchmark.
import { openFixture } from './loopback.mjs'

/** The fixture (at `${origin}/scene/index.html`) and its browser; resolves to its origin, the browser and `stop`. */
export function startSceneFixture() {
  return openFixture('scene', { webgl: true })
}
