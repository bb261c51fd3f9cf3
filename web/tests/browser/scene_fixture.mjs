// The scene fixture page built with Vite and served from loopback under the application's policy,
// shared by the scene's browser suite and the scene benchmark.
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { build } from 'vite'
import react from '@vitejs/plugin-react'
import { serveFolder } from './loopback.mjs'

const FIXTURE = join(import.meta.dirname, 'fixtures', 'scene')
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.ttf': 'font/ttf', '.woff2': 'font/woff2' }
const POLICY = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self'; worker-src 'self' blob:; connect-src 'self'"

/** Builds and serves the fixture; resolves to its origin and a function that stops it. */
export async function serveSceneFixture() {
  const outDir = await mkdtemp(join(tmpdir(), 'stowra-scene-fixture-'))
  await build({
    root: FIXTURE,
    configFile: false,
    plugins: [react()],
    base: './',
    logLevel: 'error',
    build: { outDir, emptyOutDir: true, modulePreload: { polyfill: false } },
  })
  const { server, origin } = await serveFolder(outDir, { policy: POLICY, types: TYPES })
  return {
    origin,
    stop: async () => {
      await new Promise((resolve) => server.close(resolve))
      await rm(outDir, { recursive: true, force: true })
    },
  }
}
