// Bundles the benchmark's TypeScript with the page's own toolchain (rolldown, shipped with Vite) for Node.
import { createRequire } from 'node:module'
import { fileURLToPath, pathToFileURL } from 'node:url'
import path from 'node:path'

const here = path.dirname(fileURLToPath(import.meta.url))
const web = path.resolve(here, '../../web')
const require = createRequire(path.join(web, 'package.json'))
const { build } = await import(pathToFileURL(require.resolve('rolldown')).href)
const [input, output] = process.argv.slice(2).map((p) => path.resolve(p))
await build({
  input,
  platform: 'node',
  cwd: web,
  resolve: { modules: [path.join(web, 'node_modules')] },
  logLevel: 'silent',
  output: { file: output, format: 'esm' },
})
