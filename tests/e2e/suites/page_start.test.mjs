// The page's start on the real program: the host handshake ends in the
// planner's root; a host of a foreign contract leaves the fatal screen.
import { existsSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { check, startProgram } from '../harness.mjs'

// What the page shows once its start has settled: the planner, the fatal
// screen, or nothing yet.
const SCREEN = `
  if (document.querySelector('[data-testid="app-root"]')) return 'planner'
  const fatal = document.querySelector('.fatal h1')
  return fatal ? 'fatal: ' + fatal.textContent : null`

async function settledScreen(program) {
  return program.waitFor(() => program.execute(SCREEN), (s) => s !== null, 20_000, 'the page start did not settle')
}

export const tests = [
  {
    name: 'the page boots to the planner root after the host handshake',
    run: async (binary) => {
      const p = await startProgram(binary)
      try {
        await p.waitForPage()
        const screen = await settledScreen(p)
        check(screen === 'planner', `the page shows ${screen}`)
        const version = await p.executeAsync(`return await window.__STOWRA_HOST__.invoke('bridge_version', {})`)
        check(version.contract === '1.6.0' && version.app === '0.22.0' && version.platform === 'linux', JSON.stringify(version))
        check(/^\d+\.\d+\.\d+$/.test(version.webview ?? ''), `webview ${version.webview}`)
      } finally {
        await p.stop()
      }
    },
  },
  {
    name: 'a host that reports contract 2.0.0 leaves the fatal screen',
    run: async (binary) => {
      const foreign = join(dirname(binary), 'stowra-foreign-contract')
      check(existsSync(foreign), `no test program at ${foreign}`)
      const p = await startProgram(foreign)
      try {
        await p.waitForPage()
        const screen = await settledScreen(p)
        check(screen === 'fatal: Failed to open workspace', `the page shows ${screen}`)
        await new Promise((resolve) => setTimeout(resolve, 500))
        check((await p.execute(SCREEN)) === screen, 'the planner showed after the fatal screen')
      } finally {
        await p.stop()
      }
    },
  },
]
