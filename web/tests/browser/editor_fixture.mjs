// The editor fixture page built with Vite and served from loopback under the application's policy,
// with a Chromium that draws WebGL in software.
import { join } from 'node:path'
import { componentPlugins, startFixture } from './loopback.mjs'

export function startEditorFixture() {
  return startFixture(join(import.meta.dirname, 'fixtures', 'editor'), { plugins: componentPlugins(), webgl: true })
}
