// A lane's display is the lane's own, and a display that is gone is the harness's fault: said with what is
// seen of it, at once, rather than as a case's timeout. Each case starts a display of its own beside the lane's.
import { XVFB_PID, startDisplay } from '../display.mjs'
import { HarnessError, check, startProgram } from '../harness.mjs'

// Runs `body` with DISPLAY (and the Xvfb's id the harness reports on) set to `screen`'s.
async function onDisplay(screen, body) {
  const saved = { display: process.env.DISPLAY, pid: process.env[XVFB_PID] }
  process.env.DISPLAY = screen.display
  process.env[XVFB_PID] = String(screen.pid)
  try {
    return await body()
  } finally {
    process.env.DISPLAY = saved.display
    if (saved.pid === undefined) delete process.env[XVFB_PID]
    else process.env[XVFB_PID] = saved.pid
  }
}

export const tests = [
  {
    name: 'a display whose Xvfb died says so: the server not running, no client let in',
    run: async () => {
      const screen = await startDisplay()
      try {
        check(screen.alive(), `a new display does not answer: ${screen.state()}`)
        process.kill(screen.pid, 'SIGKILL')
        await screen.stop()
        check(!screen.alive(), 'a killed display still answers')
        const state = screen.state()
        check(/Xvfb ended \(SIGKILL\)/.test(state) && /xdpyinfo: .*unable to open display/.test(state), `the state says ${state}`)
      } finally {
        await screen.stop()
      }
    },
  },
  {
    name: 'a program that cannot open its display fails at once as a fault of the harness, with the display\'s state',
    run: async (binary) => {
      const screen = await startDisplay()
      await screen.stop()
      const started = Date.now()
      const outcome = await onDisplay(screen, () => startProgram(binary).then(
        async (program) => {
          await program.stop()
          return null
        },
        (error) => error,
      ))
      check(outcome instanceof HarnessError, `the start ended with ${outcome?.stack ?? 'a program'}`)
      check(outcome.message.startsWith(`harness: the program could not open its display ${screen.display}; display ${screen.display}: Xvfb ${screen.pid} not running`), `the fault says ${outcome.message.split('\n')[0]}`)
      // The driver would give up on the session only after its own 30 s.
      check(Date.now() - started < 20_000, `the fault came after ${Date.now() - started} ms`)
    },
  },
]
