// Writes the page's modules of the context's tables: web/generated/identity.ts
// from context/identity.json and web/generated/menuTable.ts from
// context/menu.json, their one sources (the shell's context/identity.h and
// context/menu_commands.h are configured from the same files). Run by the
// page's Vite config, so every page build and test run has them; writes only
// when a text changes.
//
//   node context/generator/page_constants.mjs        # writes both modules
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..')
export const IDENTITY_JSON = join(root, 'context', 'identity.json')
export const PAGE_CONSTANTS_MODULE = join(root, 'web', 'generated', 'identity.ts')
const MENU_JSON = join(root, 'context', 'menu.json')
const MENU_TABLE_MODULE = join(root, 'web', 'generated', 'menuTable.ts')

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

const literal = (value) => JSON.stringify(value)

function shortcutText(shortcut) {
  if (shortcut === undefined) return 'undefined'
  const parts = [`key: ${literal(shortcut.key)}`]
  if (shortcut.shift) parts.push('shift: true')
  if (shortcut.bare) parts.push('bare: true')
  return `{ ${parts.join(', ')} }`
}

// The page's view of the menu table: the labels are source texts, marked for the dictionary test's scan.
function menuTableText(menu) {
  const lines = [
    '// Generated from context/menu.json by context/generator/page_constants.mjs.',
    '// Do not edit: change context/menu.json, the one source of the native menu\'s commands.',
    '// Marks a source text for the dictionary test, as engine/i18n/messages does.',
    'const msg = <T extends string>(text: T): T => text',
    '',
    "/** The menu's commands, in menu order. */",
    `export const MENU_COMMAND_IDS = [${menu.commands.map((c) => literal(c.id)).join(', ')}] as const`,
    '',
    '/** Each command: its label (a source text), whether the shell starts it enabled, and its shortcut on macOS and elsewhere. */',
    'export const MENU_COMMAND_ROWS = [',
  ]
  for (const c of menu.commands) {
    const other = shortcutText(c.shortcut)
    const macos = c.macosShortcut ? shortcutText(c.macosShortcut) : other
    const shortcut = c.shortcut === undefined ? '{}' : `{ macos: ${macos}, other: ${other} }`
    lines.push(`  { id: ${literal(c.id)}, label: msg(${literal(c.label)}), enabledAtStart: ${c.enabledAtStart === true}, shortcut: ${shortcut} },`)
  }
  lines.push('] as const', '', "/** The titles of the menus the page labels. */", 'export const MENU_TITLES = {')
  for (const m of menu.menus) lines.push(`  ${m.id}: msg(${literal(m.label)}),`)
  lines.push('} as const', '', "/** The labels of the platform's own items (clipboard, minimise, quit), in the page's language too. */", 'export const STANDARD_ITEM_LABELS = {')
  for (const item of menu.standardItems) lines.push(`  ${item.id}: msg(${literal(item.label)}),`)
  lines.push('} as const')
  return lines.join('\n') + '\n'
}

function writeWhenChanged(out, text) {
  if (existsSync(out) && readFileSync(out, 'utf8') === text) return
  mkdirSync(dirname(out), { recursive: true })
  // Builds and test runs that start together all write it: a reader sees the old file or the whole new one.
  const partial = `${out}.${process.pid}.tmp`
  writeFileSync(partial, text)
  renameSync(partial, out)
}

export function writePageConstants(out = PAGE_CONSTANTS_MODULE, menuOut = MENU_TABLE_MODULE) {
  writeWhenChanged(out, pageConstantsText(JSON.parse(readFileSync(IDENTITY_JSON, 'utf8'))))
  writeWhenChanged(menuOut, menuTableText(JSON.parse(readFileSync(MENU_JSON, 'utf8'))))
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) writePageConstants()
