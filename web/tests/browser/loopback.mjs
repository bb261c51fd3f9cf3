// What every browser suite needs around its page: a built folder served from
// loopback under a content security policy, and Debian's Chromium.
import { createReadStream, statSync } from 'node:fs'
import { createServer } from 'node:http'
import { extname, join, normalize, sep } from 'node:path'
import { chromium } from 'playwright-core'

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

export function launchChromium({ webgl = false } = {}) {
  const args = webgl ? [...CHROMIUM_FLAGS.filter((f) => f !== '--disable-gpu'), ...SOFTWARE_WEBGL_FLAGS] : CHROMIUM_FLAGS
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args })
}

// Serves the files of `root` (index.html for "/") with `policy` and the
// content type `types` gives their extension; anything else is 404.
// Resolves to the listening server and its origin.
export function serveFolder(root, { policy, types }) {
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
