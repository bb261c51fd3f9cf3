// The web view as an application's: page storage kept in the data directory
// across restarts, and a page whose web process died comes back with a notice.
// (The context menu's filter is tested natively, in platform_gtk_test: the
// WebDriver protocol cannot open the toolkit's own menu.)
import { existsSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { check, makeHome, startProgram, withProgram } from '../harness.mjs'

export const tests = [
  {
    name: 'local storage survives a restart and lives in the data directory',
    run: async (binary) => {
      const home = makeHome()
      try {
        let first = await startProgram(binary, { home })
        try {
          await first.execute('localStorage.setItem("e2e-kept", "yes"); return true')
        } finally {
          await first.stop()
        }
        check(existsSync(join(first.dataDir, 'webview', 'data')), 'no web view storage in the data directory')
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
    name: 'a killed web process reloads the page, which shows that the view was restarted',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const before = p.webProcess()
        check(before !== undefined, 'no web process found under the program')
        await p.execute('window.__e2eOldDocument = true; return true')
        process.kill(before, 'SIGKILL')
        // The shell loads the page again in a new web process.
        const shown = await p.waitFor(
          async () => {
            try {
              return await p.execute(
                'return [!!document.querySelector("[data-testid=view-restarted-notice]"), location.href, window.__e2eOldDocument === true]',
              )
            } catch {
              return null // the session sees no document while the page comes back
            }
          },
          (r) => r !== null && r[0] === true,
          20_000,
          'the restart notice did not appear',
        )
        check(shown[1] === 'stowra://localhost/index.html', `the address keeps the restart mark: ${shown[1]}`)
        check(shown[2] === false, 'the old document is still there')
        const after = p.webProcess()
        check(after !== undefined && after !== before, 'no new web process')
        // The page is attached again: commands reach the shell.
        const version = await p.executeAsync(
          'return await window.__STOWRA_HOST__.invoke("bridge_version", { input: {} })',
        )
        check(version?.contract !== undefined, `bridge_version after the restart: ${JSON.stringify(version)}`)
      }),
  },
]
