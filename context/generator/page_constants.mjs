// Writes the page's module of identity values, web/generated/identity.ts, from
// context/identity.json, their one source (the shell's context/identity.h is
// configured from the same file). Run by the page's Vite config, so every page
// build and test run has it; writes only when the text changes.
//
//   node context/generator/page_constants.mjs        # writes web/generated/identity.ts
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..')
export const IDENTITY_JSON = join(root, 'context', 'identity.json')
export const PAGE_CONSTANTS_MODULE = join(root, 'web', 'generated', 'identity.ts')

// Page name, identity.json member, and what the value is for.
const EXPORTS = [
  ['PRODUCT_NAME', 'productName', 'The product name.'],
  ['APP_VERSION', 'version', 'The version of this build.'],
  ['BUNDLE_ID', 'bundleId', 'The bundle identifier.'],
  ['HOST_CONTRACT', 'hostContract', 'The host contract this build speaks.'],
  ['PRODUCT_WEB_HOST', 'webHost', 'The product web host (cloud service, manuals, share links).'],
  ['PRODUCT_WEB_ORIGIN', 'webOrigin', 'The product web origin.'],
  ['CLOUD_API_PREFIX', 'cloudApiPrefix', 'The cloud service API under the product web origin.'],
  ['AI_SERVICE_HOST', 'aiServiceHost', 'The AI service host.'],
  ['AI_SERVICE_ORIGIN', 'aiOrigin', 'The AI service origin.'],
  ['AI_KEY_PREFIX', 'aiKeyPrefix', "The AI provider's published key form starts with these characters."],
  ['EXTERNAL_LINK_HOSTS', 'externalLinkHosts', 'Hosts an external link may go to.'],
  ['PAGE_ORIGIN', 'pageOrigin', "The page's origin inside the web view."],
  ['WORKSPACE_FORMAT', 'workspaceFormat', 'The `format` word of a workspace file.'],
  ['TEMPORARY_FILE_PREFIX', 'temporaryFilePrefix', 'The name prefix of the temporary files the shell writes.'],
  ['VIEW_RESTARTED_QUERY', 'viewRestartedQuery', 'The query the shell loads the page with after its web process ended.'],
]

export function pageConstantsText(identity) {
  const lines = [
    '// Generated from context/identity.json by context/generator/page_constants.mjs.',
    '// Do not edit: change context/identity.json, the one source of these values.',
  ]
  for (const [name, key, what] of EXPORTS) {
    const value = identity[key]
    if (value === undefined) throw new Error(`context/identity.json has no ${key}`)
    const literal = Array.isArray(value) ? `[${value.map((v) => JSON.stringify(v)).join(', ')}] as const` : JSON.stringify(value)
    lines.push(`// ${what}`, `export const ${name} = ${literal}`)
  }
  return lines.join('\n') + '\n'
}

export function writePageConstants(out = PAGE_CONSTANTS_MODULE) {
  const text = pageConstantsText(JSON.parse(readFileSync(IDENTITY_JSON, 'utf8')))
  if (existsSync(out) && readFileSync(out, 'utf8') === text) return
  mkdirSync(dirname(out), { recursive: true })
  // Builds and test runs that start together all write it: a reader sees the old file or the whole new one.
  const partial = `${out}.${process.pid}.tmp`
  writeFileSync(partial, text)
  renameSync(partial, out)
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) writePageConstants()
