// Seals and opens workspace files with the page's own envelope codec (web/engine/workspace,
// bundled for Node at start), so native tests prove both sides read each other's files.
//   node envelope_node.mjs seal <password-file> <snapshot-file> <out-file> [true|false]
//   node envelope_node.mjs open <password-file> <envelope-file> <out-file>
//   node envelope_node.mjs encode <password-file|-> <snapshot-file> <out-file> [include-secrets]
//   node envelope_node.mjs decode <password-file|-> <envelope-file> <out-file>
// seal and open take the plaintext as it is: seal's optional fifth argument
// overrides the includesSecrets flag, to build inconsistent files for refusal
// tests. encode and decode are the page's full codec with its snapshot check;
// "-" stands for no password, and decode writes {snapshot, encrypted, includesSecrets}.
import { createHash } from 'node:crypto'
import { mkdirSync, readdirSync, readFileSync, renameSync, statSync, writeFileSync, existsSync } from 'node:fs'
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
const web = path.resolve(here, '../../../web')

// The bundle is kept under node_modules/.cache, named by a digest of the page
// sources, so that the many calls of one test run bundle only once.
function sourceDigest() {
  const hash = createHash('sha256')
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const file = path.join(dir, name)
      if (statSync(file).isDirectory()) walk(file)
      else if (/\.tsx?$/.test(name)) hash.update(file).update(readFileSync(file))
    }
  }
  for (const dir of ['generated', 'engine']) walk(path.join(web, dir))
  return hash.digest('hex').slice(0, 16)
}

// The codec never translates: the translation runtime gets no dictionaries,
// whose loading relies on the page bundler.
const noDictionaries = {
  name: 'no-dictionaries',
  resolveId(source, importer) {
    if (source === './dictionaries' && importer && importer.endsWith(path.join('engine', 'i18n', 'index.ts'))) return '\0no-dictionaries'
    return null
  },
  load(id) {
    return id === '\0no-dictionaries' ? 'export const ENGLISH = {}; export const DICTIONARY_LOADERS = {}' : null
  },
}

async function loadCodec() {
  const cache = path.join(web, 'node_modules', '.cache', 'stowra-codec')
  const file = path.join(cache, `codec-${sourceDigest()}.mjs`)
  if (!existsSync(file)) {
    const require = createRequire(path.join(web, 'package.json'))
    const { build } = await import(pathToFileURL(require.resolve('rolldown')).href)
    mkdirSync(cache, { recursive: true })
    const partial = `${file}.${process.pid}.tmp.mjs`
    await build({
      input: path.join(web, 'engine/workspace/index.ts'),
      platform: 'node',
      cwd: web,
      plugins: [noDictionaries],
      resolve: { modules: [path.join(web, 'node_modules')] },
      logLevel: 'silent',
      output: { file: partial, format: 'esm', codeSplitting: false },
    })
    renameSync(partial, file)
  }
  return import(pathToFileURL(file).href)
}

const [mode, passwordFile, inFile, outFile, extra] = process.argv.slice(2)
const password = passwordFile === '-' ? undefined : readFileSync(passwordFile, 'utf8')
const input = readFileSync(inFile, 'utf8')
const codec = await loadCodec()

if (mode === 'seal') {
  const includesSecrets = extra ? extra === 'true' : (JSON.parse(input).personalAI.settings.apiKey ?? '') !== ''
  writeFileSync(outFile, await codec.seal_workspace_text(input, password, includesSecrets))
} else if (mode === 'open') {
  writeFileSync(outFile, await codec.open_workspace_text(codec.parse_workspace_envelope(input), password))
} else if (mode === 'encode') {
  const options = { password, includeSecrets: extra === 'include-secrets' }
  writeFileSync(outFile, await codec.encode_workspace_file(JSON.parse(input), options))
} else if (mode === 'decode') {
  writeFileSync(outFile, JSON.stringify(await codec.decode_workspace_file(input, password)))
} else {
  process.exit(2)
}
