// What every browser suite needs around its page: a built folder served from
// loopback under a content security policy, and Debian's Chromium.
import { createReadStream, existsSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { basename, extname, join, normalize, sep } from 'node:path'
import { chromium } from 'playwright-core'
import react from '@vitejs/plugin-react'
import { build } from 'vite'
import { bundledReportFonts } from '../../tooling/reportFonts.mjs'
import { bundledFonts } from '../../tooling/fonts.mjs'
import { writePageConstants } from '../../../context/generator/page_constants.mjs'
import { watchFaults } from './page_faults.mjs'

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
// On a loaded machine a software frame can outlast the GPU watchdog; its kill loses the contexts of every
// page of the browser, which the suites share, and after a third the browser has no WebGL at all.
const SOFTWARE_WEBGL_FLAGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--disable-gpu-watchdog']

// Debian's build of Chromium's headless shell: the same engine without the browser's own windows,
// whose address-bar popup page costs every new context a renderer of its own. The benchmarks keep
// the full Chromium (`full`), the browser their frame-time goals were measured in.
const CHROMIUM_SHELL = '/usr/lib/chromium/chromium-headless-shell'
const CHROMIUM_FULL = '/usr/bin/chromium'

// Without a GPU, Chromium composites every frame through its software GL, which also lets a page
// draw WebGL; a page that draws no 3D (`flat`) is drawn without GL, in far less processor time.
const NO_GL_FLAGS = ['--disable-software-rasterizer']

function chromiumOptions({ webgl = false, flat = false, full = false, extraArgs = [] } = {}) {
  const args = webgl ? [...CHROMIUM_FLAGS.filter((f) => f !== '--disable-gpu'), ...SOFTWARE_WEBGL_FLAGS] : flat ? [...CHROMIUM_FLAGS, ...NO_GL_FLAGS] : CHROMIUM_FLAGS
  return { executablePath: full ? CHROMIUM_FULL : CHROMIUM_SHELL, headless: true, args: [...args, ...extraArgs] }
}

// `extraArgs` adds switches a suite needs, such as a fake camera.
export function launchChromium({ webgl = false, flat = false, full = false, extraArgs = [] } = {}) {
  return chromium.launch(chromiumOptions({ webgl, flat, full, extraArgs }))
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
function componentPlugins() {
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

// A served fixture and a Chromium (launchChromium's `browser` options) to open it in; `stop` ends both.
async function withChromium(fixture, browserOptions) {
  let browser
  try {
    browser = await launchChromium(browserOptions)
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

// serveFixture and a Chromium to open it in; `stop` ends both.
export async function startFixture(root, { webgl = false, full = false, ...options } = {}) {
  return withChromium(await serveFixture(root, options), { webgl, full })
}

// The browser fixtures: fixtures/<name>/ holds a fixture's entry (fixture.ts or fixture.tsx) and,
// when it lays its page out, fixture.css. Their pages come from the one template, fixtures/page.html,
// and are built together as one multi-page build, so a run builds them once.
const FIXTURES_DIR = join(import.meta.dirname, 'fixtures')

function fixturePages() {
  const template = readFileSync(join(FIXTURES_DIR, 'page.html'), 'utf8')
  const names = readdirSync(FIXTURES_DIR, { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name)
  const pages = new Map()
  for (const name of names) {
    const entry = ['fixture.tsx', 'fixture.ts'].find((file) => existsSync(join(FIXTURES_DIR, name, file)))
    if (!entry) throw new Error(`fixtures/${name} has no fixture.ts or fixture.tsx`)
    const style = existsSync(join(FIXTURES_DIR, name, 'fixture.css')) ? '\n    <link rel="stylesheet" href="./fixture.css" />' : ''
    pages.set(join(FIXTURES_DIR, name, 'index.html'), template.replaceAll('%FIXTURE%', name).replace('%STYLE%', style).replace('%ENTRY%', entry))
  }
  return {
    input: [...pages.keys()],
    // The pages exist only in this plugin: Vite asks it for each input's text.
    plugin: { name: 'stowra-fixture-pages', enforce: 'pre', resolveId: (id) => (pages.has(id) ? id : null), load: (id) => pages.get(id) ?? null },
  }
}

/** Builds every fixture page into a temporary folder and serves it: fixtures/<name>/ is at `${origin}/<name>/index.html`. */
export function serveFixturePages() {
  const { input, plugin } = fixturePages()
  return serveFixture(FIXTURES_DIR, {
    // The report fixture draws PDFs with the fonts the page serves from its origin's /fonts/.
    plugins: [plugin, ...componentPlugins(), bundledReportFonts(join(import.meta.dirname, '..', '..'))],
    worker: { format: 'es' },
    // Fonts and images as files: the policy allows fonts from the page's origin only.
    build: { assetsInlineLimit: 0, rollupOptions: { input } },
  })
}

// How run.mjs hands its one built fixture folder and its Chromium without GL to the suites it starts.
const SHARED_FIXTURES = 'STOWRA_BROWSER_FIXTURES'

/**
 * Starts the Chromiums that the page's cases and the suites connect to: a plain one (for the real
 * page, which draws its plan), one without GL (for the fixture pages, none of which draws 3D unless
 * it asks for WebGL, and then in a browser of its suite's own) and a software-WebGL one for the page's
 * cases that draw 3D; `stop` ends them.
 */
export async function startSharedBrowsers() {
  const servers = []
  try {
    for (const options of [{}, { flat: true }, { webgl: true }]) servers.push(await chromium.launchServer(chromiumOptions(options)))
  } catch (error) {
    await Promise.all(servers.map((s) => s.close()))
    throw error
  }
  const [plain, flat, webgl] = servers
  return { plain: plain.wsEndpoint(), flat: flat.wsEndpoint(), webgl: webgl.wsEndpoint(), stop: () => Promise.all(servers.map((s) => s.close())) }
}

/**
 * Builds and serves the fixture pages for the suites, which connect to the browser without GL of
 * `browsers` (startSharedBrowsers); `env` is what a suite's process needs to find both, `stop` ends the server.
 */
export async function startSharedFixtures(browsers) {
  const pages = await serveFixturePages()
  const shared = { origin: pages.origin, flat: browsers.flat }
  return { env: { [SHARED_FIXTURES]: JSON.stringify(shared) }, stop: () => pages.stop() }
}

/**
 * A suite's fixture page and a Chromium to open it in: those of the run that started the suite,
 * or, for a suite run on its own (node --test tests/browser/<topic>.test.mjs), its own build and
 * browser. The page is `${origin}/<name>/index.html`; `stop` ends what the suite started.
 */
export async function openFixture(name, { webgl = false } = {}) {
  const shared = process.env[SHARED_FIXTURES]
  if (shared) {
    const { origin, flat } = JSON.parse(shared)
    // A suite that draws 3D has a software-WebGL browser of its own: a browser draws the WebGL of all its
    // pages in its one GPU process, where one suite's frames would hold up another's and the page cases'.
    const browser = webgl ? await launchChromium({ webgl: true }) : await chromium.connect(flat)
    return withPageOpener({ origin, browser, stop: () => browser.close() }, name)
  }
  return withPageOpener(await withChromium(await serveFixturePages(), { webgl, flat: !webgl }), name)
}

// `open(query, options)`: the fixture's page in a fresh context, once the fixture has set window.__ready.
// options.context: the context's options (English unless they say otherwise); options.browser: a browser
// of the suite's own to open it in (one started with switches of its own); options.prepare(context): what
// the context needs before the page loads (init scripts, routes); options.allow: the faults the case
// provokes (watchFaults). Resolves to the page, its context and the watch over its faults.
function withPageOpener(fixture, name) {
  return {
    ...fixture,
    async open(query = '', { context: contextOptions = {}, browser = fixture.browser, prepare, allow } = {}) {
      const context = await browser.newContext({ locale: 'en-US', ...contextOptions })
      if (prepare) await prepare(context)
      const faults = watchFaults(context, { allow })
      const page = await context.newPage()
      await page.goto(`${fixture.origin}/${name}/index.html${query}`)
      await page.waitForFunction(() => window.__ready === true)
      return { page, context, faults }
    },
  }
}
