// The web view as an application's: page storage kept in the data directory
// across restarts, and a page whose web process died is loaded again.
// (The context menu's filter is tested natively, in platform_gtk_test: the
// WebDriver protocol cannot open the toolkit's own menu.)
import { existsSync, readdirSync, readFileSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { check, makeHome, startProgram, storedOnDisk, withProgram } from '../harness.mjs'

function comm(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim()
  } catch {
    return ''
  }
}

export const tests = [
  {
    name: 'local storage survives a restart and lives in the data directory',
    run: async (binary) => {
      const home = makeHome()
      try {
        let first = await startProgram(binary, { home })
        try {
          await first.execute('localStorage.setItem("e2e-kept", "yes"); return true')
          await first.waitFor(
            () => storedOnDisk(first.dataDir, 'e2e-kept'),
            (stored) => stored,
            10_000,
            'local storage never reached the data directory',
          )
        } finally {
          await first.stop()
        }
        const second = await startProgram(binary, { home })
        try {
          const kept = await second.execute('return localStorage.getItem("e2e-kept")')
          check(kept === 'yes', `local storage after a restart: ${kept}`)
        } finally {
          await second.stop()
        }
      } finally {
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    // WebKitWebDriver ends its session when the page's process dies, so the
    // reloaded page cannot be read through it: the test watches the processes
    // and the shell's report instead (the notice itself: view_restart.test.ts).
    name: 'a killed web process is replaced and the page loaded again',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const before = p.webProcess()
        check(before !== undefined, 'no web process found under the program')
        const program = p.descendants().find((pid) => comm(pid) === 'stowra')
        check(program !== undefined, 'the program is not running')
        process.kill(before, 'SIGKILL')
        const after = await p.waitFor(
          () => p.webProcess(),
          (pid) => pid !== undefined && pid !== before,
          20_000,
          'no new web process started',
        )
        check(p.descendants().includes(program), 'the program ended with its web process')
        check(after !== before, 'the old web process is still there')
        await p.waitFor(
          () => p.log(),
          (log) => log.includes("the web view's process ended (crashed); reloading the page"),
          5_000,
          'the shell did not reload the page',
        )
      }),
  },
]
