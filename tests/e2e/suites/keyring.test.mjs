// The harness's keyring option: the program's private session bus serves an
// unlocked Secret Service that later suites' vault tests rely on.
import { execFileSync } from 'node:child_process'
import { startProgram } from '../harness.mjs'

export const tests = [
  {
    name: 'a started keyring stores and finds an item on the program bus',
    run: async (binary) => {
      const program = await startProgram(binary, { keyring: true })
      try {
        const env = program.busEnv()
        const attrs = ['service', 'com.stowra.cargo.desktop', 'account', 'e2e.probe']
        execFileSync('secret-tool', ['store', '--label=probe', ...attrs], { env, input: 'probe-value', timeout: 10_000 })
        const found = execFileSync('secret-tool', ['lookup', ...attrs], { env, timeout: 10_000 }).toString()
        if (found !== 'probe-value') throw new Error(`lookup found ${JSON.stringify(found)}`)
      } finally {
        await program.stop()
      }
    },
  },
]
