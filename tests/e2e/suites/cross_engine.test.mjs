// One plan in every engine: the packing worker solves, optimises and balances
// the cross-engine fixture inside the real program's web view (JavaScriptCore)
// and must give, byte for byte, the plans Vitest checks under Node (V8):
// web/tests/fixtures/cross_engine/plans.json.
//
// The worker is the page's own packing worker: the embedded asset when the
// page build emitted one, otherwise the same module built by Vite with the
// page's configuration as one file and started from a blob URL (the policy
// allows blob workers). The page is driven through WebDriver script execution.
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { check, withProgram } from '../harness.mjs'

const WEB = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'web')
const FIXTURE = join(WEB, 'tests', 'fixtures', 'cross_engine')
const WORKER_ENTRY = join(WEB, 'planner', 'workers', 'packing.worker.ts')

// Where the page can start the worker from: { url } of the embedded asset, or { code } to run as a blob.
async function workerSource() {
  const assets = join(WEB, 'dist', 'assets')
  const embedded = existsSync(assets) && readdirSync(assets).find((name) => /^packing\.worker-.*\.js$/.test(name))
  if (embedded) return { url: `./assets/${embedded}` }
  const { build } = await import(pathToFileURL(join(WEB, 'node_modules', 'vite', 'dist', 'node', 'index.js')).href)
  const result = await build({
    root: WEB,
    configFile: join(WEB, 'vite.config.ts'),
    logLevel: 'error',
    build: {
      write: false,
      emptyOutDir: false,
      lib: { entry: WORKER_ENTRY, formats: ['es'], fileName: 'packing.worker' },
      rolldownOptions: { output: { codeSplitting: false } },
    },
  })
  const chunks = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output).filter((c) => c.type === 'chunk')
  check(chunks.length === 1, `the worker built into ${chunks.length} chunks`)
  return { code: chunks[0].code }
}

// One request to a fresh worker, as the page runs every packing request;
// resolves with the final reply as JSON text, so that numbers cross unchanged.
const RUN_IN_WORKER = `
  const [source, message] = args
  if (!window.__crossEngineWorkerUrl)
    window.__crossEngineWorkerUrl = source.url ?? URL.createObjectURL(new Blob([source.code], { type: 'text/javascript' }))
  return await new Promise((resolve, reject) => {
    const worker = new Worker(window.__crossEngineWorkerUrl, { type: 'module', name: 'packing.worker' })
    worker.onmessage = (event) => {
      if ('progress' in event.data) return
      worker.terminate()
      resolve(JSON.stringify(event.data))
    }
    worker.onerror = (event) => {
      worker.terminate()
      reject(new Error('the packing worker failed: ' + (event.message || 'no message')))
    }
    worker.postMessage(message)
  })`

// The same text the Vitest side writes: the replies without their timings.
function plansText(replies) {
  return JSON.stringify(replies, (key, value) => (key === 'duration' ? undefined : value), 2) + '\n'
}

export const tests = [
  {
    name: 'the web view solves, optimises and balances the fixture to the plans Node gives',
    timeoutMs: 180_000,
    run: async (binary) => {
      const source = await workerSource()
      const project = JSON.parse(readFileSync(join(FIXTURE, 'project.json'), 'utf8'))
      const expected = readFileSync(join(FIXTURE, 'plans.json'), 'utf8')
      await withProgram(binary, async (p) => {
        await p.waitForPage()
        const run = async (message) => JSON.parse(await p.executeAsync(RUN_IN_WORKER, [source, message]))
        const calculated = await run(project)
        check('result' in calculated, `the calculation answered ${JSON.stringify(calculated)}`)
        const current = calculated.result
        const optimized = await run({ operation: 'optimize', project, current })
        const balanced = await run({ operation: 'optimize-axles', project, current })
        const actual = plansText({ calculated, optimized, balanced })
        if (actual !== expected) {
          const at = [...actual].findIndex((c, i) => c !== expected[i])
          throw new Error(`the web view's plans differ from Node's at character ${at}: …${actual.slice(Math.max(0, at - 120), at + 120)}…`)
        }
      })
    },
  },
]
