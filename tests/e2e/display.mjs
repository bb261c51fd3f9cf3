// A lane's X display: a private Xvfb that picks a free display number itself (-displayfd), so that no
// two lanes, nor another Xvfb on the machine (the bench's, another run's), share one, and that holds no
// lock file another server could find stale.
//
// -noreset: by default an X server resets itself when its last client disconnects, and the reset also
// drops a client that connected meanwhile and was not yet answered, whose XOpenDisplay then fails. A
// case that stops its program and starts the next one at once (a restart on the same data) connected
// just then, and its program could not open the display.
//
// -r: no auto-repeat. The cases type with xdotool, which presses and releases each key; on a loaded core
// xdotool can be kept off the processor between the two for longer than the repeat delay, and the server
// then repeats the key as if a user held it down: a second Enter places a second unit nobody asked for.
import { spawn, spawnSync } from 'node:child_process'
import { existsSync } from 'node:fs'

// The environment variable that hands a lane's Xvfb to its suite process, for the harness to report on.
export const XVFB_PID = 'STOWRA_E2E_XVFB_PID'

// The servers this process started: a runner that is stopped (the run's time guard, Ctrl+C) ends them
// with it rather than leave them on the machine.
const started = new Set()
process.once('exit', () => {
  for (const xvfb of started) xvfb.kill()
})
for (const signal of ['SIGINT', 'SIGTERM']) process.once(signal, () => process.exit(128 + (signal === 'SIGINT' ? 2 : 15)))

/** Starts a private Xvfb; resolves to { display, pid, alive(), state(), stop() } once it listens. */
export function startDisplay() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-r', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] })
    let written = ''
    let log = ''
    const timer = setTimeout(() => fail(new Error('Xvfb did not start')), 10_000)
    const fail = (error) => {
      clearTimeout(timer)
      xvfb.kill()
      reject(new Error(`${error.message}\n${log}`))
    }
    started.add(xvfb)
    const exited = new Promise((done) => xvfb.once('exit', done)).finally(() => started.delete(xvfb))
    xvfb.stderr.on('data', (chunk) => (log += chunk))
    xvfb.on('error', fail)
    xvfb.stdio[3].on('data', (chunk) => {
      written += chunk
      if (!written.includes('\n')) return
      clearTimeout(timer)
      const display = `:${written.trim()}`
      const gone = () => xvfb.exitCode !== null || xvfb.signalCode !== null
      resolve({
        display,
        pid: xvfb.pid,
        // Whether the server is there and answers a client.
        alive: () => !gone() && displayState(display, xvfb.pid).answers,
        state: () => {
          const state = displayState(display, gone() ? null : xvfb.pid)
          const ended = gone() ? `Xvfb ended (${xvfb.signalCode ?? `status ${xvfb.exitCode}`}); ` : ''
          return `${ended}${state.text}${log.trim() ? `; Xvfb said: ${log.trim().slice(-1500)}` : ''}`
        },
        stop: () => {
          if (!gone()) xvfb.kill()
          return exited
        },
      })
    })
  })
}

/**
 * What can be seen of display `display` served by the Xvfb `pid` (null: not known, or gone): whether the
 * process lives, whether its socket is there and what xdpyinfo answers. `answers`: xdpyinfo could open it.
 */
export function displayState(display, pid) {
  const number = display.replace(/^:/, '').split('.')[0]
  let lives = false
  if (pid) {
    try {
      process.kill(pid, 0)
      lives = true
    } catch {
      // gone
    }
  }
  const socket = `/tmp/.X11-unix/X${number}`
  const probe = spawnSync('xdpyinfo', ['-display', display], { encoding: 'utf8', timeout: 10_000 })
  const answers = probe.status === 0
  const said = answers ? probe.stdout.split('\n').find((line) => line.startsWith('version number')) ?? 'answers' : (probe.stderr || probe.error?.message || `status ${probe.status}`).trim()
  const text = `display ${display}: Xvfb ${pid ? `${pid} ${lives ? 'running' : 'not running'}` : 'not known'}, socket ${socket} ${existsSync(socket) ? 'present' : 'missing'}, xdpyinfo: ${said}`
  return { answers, text }
}
