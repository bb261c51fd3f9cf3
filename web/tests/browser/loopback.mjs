// What every browser suite needs around its page: a built folder served from
// loopback under a content security policy, and Debian's Chromium.
import { createReadStream, statSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { basename, extname, join, normalize, sep } from 'node:path'
import { chromium } from 'playwright-core'
import react from '@vitejs/plugin-react'
import { build } from 'vite'
import { bundledFonts } from '../../tooling/fonts.mjs'
import { writePageConstants } from '../../../context/generator/page_constants.mjs'

// Close to the application's own policy: above all, no eval (zod runs jitless).
export const PAGE_POLICY =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self'; worker-src 'self' blob:; connect-src 'self'"

export const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.pdf': 'application/pdf',
  '.wasm': 'application/wasm',
}

// Without the background-networking flags Chromium keeps trying hosts the
// closed network refuses.
const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]

// Software WebGL through SwiftShader, for pages that draw 3D; without a GPU Chromium refuses WebGL unless told.
const SOFTWARE_WEBGL_FLAGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist']

// `extraArgs` adds switches a suite needs, such as a fake camera.
export function launchChromium({ webgl = false, extraArgs = [] } = {}) {
  const args = webgl ? [...CHROMIUM_FLAGS.filter((f) => f !== '--disable-gpu'), ...SOFTWARE_WEBGL_FLAGS] : CHROMIUM_FLAGS
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: [...args, ...extraArgs] })
}

// Serves the files of `root` (index.html for "/") with `policy` and the
// content type `types` gives their extension; anything else is 404.
// Resolves to the listening server and its origin.
export function serveFolder(root, { policy = PAGE_POLICY, types = CONTENT_TYPES } = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname)
    const file = normalize(join(root, path === '/' ? 'index.html' : path))
    if (!file.startsWith(root + sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      response.writeHead(404).end()
      return
    }
    response.writeHead(200, {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Content-Security-Policy': policy,
      'Cache-Control': 'no-store',
    })
    createReadStream(file).pipe(response)
  })
  return new Promise((ready) =>
    server.listen(0, '127.0.0.1', () => ready({ server, origin: `http://127.0.0.1:${server.address().port}` })),
  )
}

// The plugins a page of React components needs: JSX and the bundled fonts the
// global stylesheet imports.
export function componentPlugins() {
  return [react(), bundledFonts(join(import.meta.dirname, '..', '..'))]
}

// Builds the test page whose index.html is in `root` (Vite, no project config)
// into a temporary folder and serves it. `plugins` and `worker` go to Vite as
// they are; `build` adds to the build options. Resolves to the origin and a
// function that stops the server and removes the folder.
export async function serveFixture(root, { plugins = [], worker, build: buildOptions = {}, policy } = {}) {
  // The identity values the page's modules import, as the page's own build writes them first.
  writePageConstants()
  const outDir = await mkdtemp(join(tmpdir(), `stowra-${basename(root)}-page-`))
  try {
    await build({
      root,
      configFile: false,
      base: './',
      logLevel: 'error',
      plugins,
      ...(worker ? { worker } : {}),
      build: { outDir, emptyOutDir: true, modulePreload: { polyfill: false }, ...buildOptions },
    })
  } catch (error) {
    await rm(outDir, { recursive: true, force: true })
    throw error
  }
  const { server, origin } = await serveFolder(outDir, { policy })
  return {
    origin,
    stop: async () => {
      await new Promise((resolve) => server.close(resolve))
      await rm(outDir, { recursive: true, force: true })
    },
  }
}

// serveFixture and a Chromium to open it in; `stop` ends both.
export async function startFixture(root, { webgl = false, ...options } = {}) {
  const fixture = await serveFixture(root, options)
  let browser
  try {
    browser = await launchChromium({ webgl })
  } catch (error) {
    await fixture.stop()
    throw error
  }
  return {
    origin: fixture.origin,
    browser,
    stop: async () => {
      await browser.close()
      await fixture.stop()
    },
  }
}
