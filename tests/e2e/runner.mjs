// Runs every suite in tests/e2e/suites/*.test.mjs. A suite exports `tests`:
// a list of { name, run(binary) }; each test starts what it needs through the
// harness and stops it in a finally block. Prints "N passed, N failed".
import { readdirSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { stopAll } from './harness.mjs'

const TEST_TIMEOUT_MS = 120_000
const [binary, filter = ''] = process.argv.slice(2)
const suitesDir = join(dirname(fileURLToPath(import.meta.url)), 'suites')

function withTimeout(promise, ms, name) {
  let timer
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${name} timed out after ${ms} ms`)), ms)
  })
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer))
}

let passed = 0
let failed = 0
for (const file of readdirSync(suitesDir).filter((f) => f.endsWith('.test.mjs')).sort()) {
  if (filter && !file.includes(filter)) continue
  const suite = await import(pathToFileURL(join(suitesDir, file)).href)
  for (const test of suite.tests) {
    const name = `${file.replace(/\.test\.mjs$/, '')}: ${test.name}`
    const started = Date.now()
    try {
      await withTimeout(test.run(binary), test.timeoutMs ?? TEST_TIMEOUT_MS, name)
      passed++
      console.log(`ok   ${name} (${Date.now() - started} ms)`)
    } catch (error) {
      failed++
      console.log(`FAIL ${name}\n     ${String(error?.stack ?? error).split('\n').join('\n     ')}`)
    }
  }
}
await stopAll()
console.log(`${passed} passed, ${failed} failed`)
process.exit(failed === 0 && passed > 0 ? 0 : 1)
