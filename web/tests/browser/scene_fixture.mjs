// The scene fixture page built with Vite and served from loopback under the application's policy,
// with a Chromium that draws WebGL in software; shared by the scene's browser suite and the scene benchmark.
import { join } from 'node:path'
import { componentPlugins, startFixture } from './loopback.mjs'

/** Builds and serves the fixture and launches the browser; resolves to its origin, the browser and `stop`. */
export function startSceneFixture() {
  return startFixture(join(import.meta.dirname, 'fixtures', 'scene'), { plugins: componentPlugins(), webgl: true })
}
