// The editor fixture page served from loopback under the application's policy, with a Chromium that
// draws WebGL in software; `origin` is the folder of the fixture's index.html.
import { openFixture } from './loopback.mjs'

export async function startEditorFixture() {
  const fixture = await openFixture('editor', { webgl: true })
  return { ...fixture, origin: `${fixture.origin}/editor` }
}
