// The end-to-end harness: starts the real program through WebKitWebDriver in
// a private D-Bus session with a fresh HOME, and drives it over the W3C
// WebDriver protocol. Every wait is bounded; stop() always cleans up.
import { spawn } from 'node:child_process'
import { existsSync, mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { XVFB_PID, displayState } from './display.mjs'

const DRIVER = '/usr/bin/WebKitWebDriver'
const SESSION_CONF = join(dirname(fileURLToPath(import.meta.url)), 'session.conf')
const REQUEST_TIMEOUT_MS = 30_000
const TEST_KEYRING_PASSWORD = 'stowra-e2e-keyring'

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms))
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer()
    server.unref()
    server.on('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolve(port))
    })
  })
}

// The program's environment: a fresh HOME and nothing of the caller's desktop
// session, so every start is a first start with its own data directory.
function programEnv(home) {
  const env = {}
  for (const key of ['PATH', 'DISPLAY', 'LANG', 'LC_ALL', 'TZ']) if (process.env[key]) env[key] = process.env[key]
  env.HOME = home
  env.XDG_DATA_HOME = join(home, '.local', 'share')
  env.XDG_CONFIG_HOME = join(home, '.config')
  env.XDG_CACHE_HOME = join(home, '.cache')
  env.XDG_RUNTIME_DIR = join(home, '.run')
  env.NO_AT_BRIDGE = '1'
  env.GTK_USE_PORTAL = '0'
  env.GTK_A11Y = 'none'
  return env
}

export class WebDriverError extends Error {}

// A fault of the harness, not of the case that met it: the program could not open the lane's display.
export class HarnessError extends Error {}

// What the program (GTK) and the X libraries say when the display does not take a client.
const DISPLAY_REFUSED = /cannot open display|Maximum number of clients reached/

// The lane's display as it is now: whether its Xvfb runs, whether its socket is there, what xdpyinfo says.
function displayFault() {
  const display = process.env.DISPLAY ?? '(none)'
  const pid = Number(process.env[XVFB_PID]) || null
  return new HarnessError(`harness: the program could not open its display ${display}; ${displayState(display, pid).text}`)
}

// Rejects with the display's fault as soon as the program's output says it could not open the display,
// rather than when the driver gives up on a browser that never came; `cancel()` ends the watch.
function watchDisplay(log) {
  let timer
  const refused = new Promise((_, reject) => {
    const look = () => (DISPLAY_REFUSED.test(log()) ? reject(displayFault()) : (timer = setTimeout(look, 100)))
    look()
  })
  return { refused, cancel: () => clearTimeout(timer) }
}

// A fresh HOME for startProgram's option `home`: several starts of the
// program can then share one data directory. The caller removes it.
export function makeHome() {
  return mkdtempSync(join(tmpdir(), 'stowra-home-'))
}

/** Runs `body(home)` on a fresh HOME (as from makeHome) and removes it afterwards, however the body ends. */
export async function withHome(body) {
  const home = makeHome()
  try {
    return await body(home)
  } finally {
    rmSync(home, { recursive: true, force: true })
  }
}

// The automation build's options that point its brokers at loopback fakes:
// services.cloudOrigin and services.aiOrigin ("https://127.0.0.1:PORT") and
// services.caFile (the PEM file of the fakes' test CA).
export function serviceArgs(services = {}) {
  const args = []
  if (services.cloudOrigin) args.push(`--test-cloud-origin=${services.cloudOrigin}`)
  if (services.aiOrigin) args.push(`--test-ai-origin=${services.aiOrigin}`)
  if (services.caFile) args.push(`--test-ca-file=${services.caFile}`)
  return args
}

// Starts the program (through startProgram below). options.keyring: also start gnome-keyring with an
// unlocked login collection inside the private D-Bus session.
// options.home: start on an existing HOME (from makeHome(), and so on its data directory) instead of a fresh one;
// options.keepHome: leave a fresh HOME in place when the program stops, for a later start on it.
// options.services: loopback service origins and their CA (serviceArgs above).
async function launch(binary, options = {}) {
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'stowra-home-'))
  const env = programEnv(home)
  mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 })
  const port = await freePort()
  // The bus address goes to a file so tests can reach the same session (for
  // example to look at keyring items with secret-tool).
  const inner = [
    'printf "%s" "$DBUS_SESSION_BUS_ADDRESS" > "$HOME/.bus-address";',
    // A throwaway login keyring in the fresh HOME; an empty password would not
    // create the login collection.
    options.keyring ? `printf '%s' '${TEST_KEYRING_PASSWORD}' | gnome-keyring-daemon --unlock --components=secrets >/dev/null;` : '',
    `exec ${DRIVER} --port=${port}`,
  ].join(' ')
  const driver = spawn('dbus-run-session', ['--config-file', SESSION_CONF, '--', 'sh', '-c', inner], {
    env,
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  let log = ''
  driver.stdout.on('data', (d) => (log += d))
  driver.stderr.on('data', (d) => (log += d))
  const program = new Program({ driver, port, home, ownsHome: !options.home && !options.keepHome, binary, log: () => log, args: [...(options.args ?? []), ...serviceArgs(options.services)] })
  const display = watchDisplay(() => log)
  try {
    await Promise.race([
      (async () => {
        await program.waitForDriver()
        await program.createSession()
        await program.waitForPage()
      })(),
      display.refused,
    ])
  } catch (error) {
    await program.stop()
    const fault = error instanceof HarnessError ? error : DISPLAY_REFUSED.test(log) ? displayFault() : error
    throw new (fault instanceof HarnessError ? HarnessError : Error)(`${fault.message}\n--- driver and program output ---\n${log.slice(-4000)}`)
  } finally {
    display.cancel()
  }
  return program
}

class Program {
  constructor({ driver, port, home, ownsHome, binary, log, args }) {
    this.driver = driver
    this.base = `http://127.0.0.1:${port}`
    this.home = home
    this.ownsHome = ownsHome
    this.dataDir = join(home, '.local', 'share', 'com.stowra.cargo.desktop')
    this.binary = binary
    this.args = args
    this.log = log
    this.session = null
  }

  // The environment of the program's private D-Bus session, for helper
  // processes that must talk to the same bus.
  busEnv() {
    const address = readFileSync(join(this.home, '.bus-address'), 'utf8')
    return { ...process.env, HOME: this.home, DBUS_SESSION_BUS_ADDRESS: address }
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
    })
    const reply = await response.json().catch(() => ({}))
    if (!response.ok) {
      const v = reply.value ?? {}
      throw new WebDriverError(`${method} ${path}: ${v.error ?? response.status}: ${v.message ?? ''}`)
    }
    return reply.value
  }

  async waitForDriver() {
    const deadline = Date.now() + 15_000
    while (Date.now() < deadline) {
      if (this.driver.exitCode !== null) throw new Error('WebKitWebDriver exited')
      try {
        const status = await this.request('GET', '/status')
        if (status?.ready) return
      } catch {
        // not listening yet
      }
      await sleep(100)
    }
    throw new Error('WebKitWebDriver did not become ready')
  }

  async createSession() {
    const caps = {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: this.binary, args: ['--automation', ...this.args] },
        },
      },
    }
    const value = await this.request('POST', '/session', caps)
    this.session = value.sessionId
  }

  // The embedded page has loaded when its document is complete at our origin.
  async waitForPage() {
    await this.waitFor(
      () => this.execute('return document.readyState === "complete" && location.href'),
      (href) => typeof href === 'string' && href.startsWith('stowra://localhost/'),
      20_000,
      'the embedded page did not load',
    )
  }

  async waitFor(probe, accept, timeoutMs, what) {
    const deadline = Date.now() + timeoutMs
    let last
    while (Date.now() < deadline) {
      try {
        last = await probe()
        if (accept(last)) return last
      } catch (error) {
        last = error.message
      }
      await sleep(100)
    }
    throw new Error(`${what} (last: ${JSON.stringify(last)})`)
  }

  sessionPath(suffix) {
    return `/session/${this.session}${suffix}`
  }

  execute(script, args = []) {
    return this.request('POST', this.sessionPath('/execute/sync'), { script, args })
  }

  // `script` is the body of an async function; its return value is the result.
  executeAsync(script, args = []) {
    const wrapped = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${script} })(...Array.prototype.slice.call(arguments, 0, -1))
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message || error) }));`
    return this.request('POST', this.sessionPath('/execute/async'), { script: wrapped, args }).then((r) => {
      if (!r.ok) throw new Error(`page script failed: ${r.error}`)
      return r.value
    })
  }

  windowRect() {
    return this.request('GET', this.sessionPath('/window/rect'))
  }

  title() {
    return this.request('GET', this.sessionPath('/title'))
  }

  url() {
    return this.request('GET', this.sessionPath('/url'))
  }

  screenshot() {
    return this.request('GET', this.sessionPath('/screenshot'))
  }

  // A PNG (base64) of the first element matching the CSS selector.
  async elementScreenshot(selector) {
    const found = await this.request('POST', this.sessionPath('/element'), { using: 'css selector', value: selector })
    const id = Object.values(found)[0]
    return this.request('GET', this.sessionPath(`/element/${id}/screenshot`))
  }

  async stop() {
    if (this.session) {
      await this.request('DELETE', this.sessionPath('')).catch(() => {})
      this.session = null
    }
    if (this.driver.exitCode === null) {
      try {
        process.kill(-this.driver.pid, 'SIGTERM')
      } catch {
        // already gone
      }
      const exited = new Promise((resolve) => this.driver.once('exit', resolve))
      const killed = await Promise.race([exited.then(() => true), sleep(5000).then(() => false)])
      if (!killed) {
        try {
          process.kill(-this.driver.pid, 'SIGKILL')
        } catch {
          // already gone
        }
      }
    }
    if (this.ownsHome) rmSync(this.home, { recursive: true, force: true })
    else rmSync(join(this.home, '.bus-address'), { force: true })
  }

  // The ids of this program's own processes: the binary started with the automation switch and
  // this program's HOME in its environment.
  programPids() {
    const pids = []
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue
      try {
        const cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')
        if (cmdline[0] !== this.binary || !cmdline.includes('--automation')) continue
        const environ = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0')
        if (environ.includes(`HOME=${this.home}`)) pids.push(Number(entry))
      } catch {
        // gone, or not ours to read
      }
    }
    return pids
  }

  // Ends the program as a crash would: SIGKILL, no shutdown of any kind.
  async crash() {
    const pids = this.programPids()
    if (pids.length === 0) throw new Error('the program is not running')
    for (const pid of pids) process.kill(pid, 'SIGKILL')
    const deadline = Date.now() + 5000
    while (this.programPids().length > 0 && Date.now() < deadline) await sleep(50)
  }

  // The ids of the processes started under this program's driver, its web
  // processes included; read from /proc, so nothing outside this run is seen.
  descendants() {
    const parents = new Map()
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue
      try {
        const stat = readFileSync(`/proc/${entry}/stat`, 'utf8')
        // The command name is in parentheses and may hold blanks; the parent id follows it.
        const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])
        parents.set(Number(entry), ppid)
      } catch {
        // gone meanwhile
      }
    }
    const found = []
    const queue = [this.driver.pid]
    while (queue.length) {
      const parent = queue.shift()
      for (const [pid, ppid] of parents) {
        if (ppid === parent) {
          found.push(pid)
          queue.push(pid)
        }
      }
    }
    return found
  }

  // The program's web process (the page's renderer), or undefined.
  webProcess() {
    return this.descendants().find((pid) => {
      try {
        return readFileSync(`/proc/${pid}/comm`, 'utf8').trim().startsWith('WebKitWebProces')
      } catch {
        return false
      }
    })
  }
}

// Programs still running; the runner stops them all before it exits, even
// after a test that timed out.
const running = new Set()
export async function startProgram(binary, options = {}) {
  const program = await launch(binary, options)
  running.add(program)
  const stop = program.stop.bind(program)
  program.stop = async () => {
    running.delete(program)
    await stop()
  }
  return program
}
// Runs `body` with a started program and stops the program afterwards,
// whatever the body did.
export async function withProgram(binary, body, options = {}) {
  const program = await startProgram(binary, options)
  try {
    await body(program)
  } finally {
    await program.stop()
  }
}

// The one program of a suite whose cases can share it: started by the first case that asks, ended
// by the runner's stopAll after the suite's last case. A case leaves it as the next one expects.
let shared = null
export async function withSharedProgram(binary, body) {
  shared ??= startProgram(binary)
  await body(await shared)
}

// A failed expectation fails the test with `message`.
// Whether the page's local storage has reached the disk: WebKit writes it a
// moment after setItem, into the data directory's localstorage database.
// With `value`, whether the key holds that value there (WebKit keeps values as UTF-16 right after their key):
// a key written at start-up is on disk long before a later change to it is.
export function storedOnDisk(dataDir, key, value = null) {
  const dir = join(dataDir, 'webview', 'data', 'localstorage')
  if (!existsSync(dir)) return false
  // The key is stored as text; either encoding SQLite may have chosen counts.
  const needles = ['utf8', 'utf16le'].map((encoding) => Buffer.concat([Buffer.from(key, encoding), value === null ? Buffer.alloc(0) : Buffer.from(value, 'utf16le')]))
  return readdirSync(dir).some((name) => {
    const bytes = readFileSync(join(dir, name))
    return needles.some((needle) => bytes.includes(needle))
  })
}

export function check(condition, message) {
  if (!condition) throw new Error(message)
}

export async function stopAll() {
  for (const program of [...running]) await program.stop()
}
