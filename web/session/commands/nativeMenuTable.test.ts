// The shell and the page read the menu's commands from one table, context/menu.json: the shell's header is
// configured from it and the page's module generated from it. The page's module must be what the table says
// now, and the page's command table, the labels it sends and the host's state record must follow it.
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { expect, it } from 'vitest'
import { MENU_COMMAND_IDS, MENU_COMMAND_ROWS, MENU_TITLES, STANDARD_ITEM_LABELS } from '../../generated/menuTable'
import { commandMap } from '../../host/contract/commandMap'
import { COMMAND_TABLE } from './commandTable'
import { translateMenuLabels } from './menuCommands'

const MENU_JSON = join(import.meta.dirname, '..', '..', '..', 'context', 'menu.json')

interface MenuJson {
  commands: { id: string; label: string; enabledAtStart: boolean; shortcut?: object; macosShortcut?: object }[]
  menus: { id: string; label: string }[]
  standardItems: { id: string; label: string }[]
}
const menu = JSON.parse(readFileSync(MENU_JSON, 'utf8')) as MenuJson

it('the page’s generated menu module is the menu table as it stands', () => {
  const shortcut = (c: MenuJson['commands'][number]) => (c.shortcut ? { macos: c.macosShortcut ?? c.shortcut, other: c.shortcut } : {})
  expect(MENU_COMMAND_ROWS).toEqual(menu.commands.map((c) => ({ id: c.id, label: c.label, enabledAtStart: c.enabledAtStart, shortcut: shortcut(c) })))
  expect(MENU_TITLES).toEqual(Object.fromEntries(menu.menus.map((m) => [m.id, m.label])))
  expect(STANDARD_ITEM_LABELS).toEqual(Object.fromEntries(menu.standardItems.map((m) => [m.id, m.label])))
})

it('the page’s commands are the table’s, with its labels and shortcuts, and the page labels every item it names', () => {
  expect(COMMAND_TABLE.map((row) => ({ id: row.id, label: row.label, other: row.shortcut.other, macos: row.shortcut.macos }))).toEqual(
    menu.commands.map((c) => ({ id: c.id, label: c.label, other: c.shortcut, macos: c.macosShortcut ?? c.shortcut })),
  )
  expect(MENU_COMMAND_IDS).toEqual(menu.commands.map((c) => c.id))
  const labels = translateMenuLabels((text) => text)
  expect(labels).toEqual(Object.fromEntries([...menu.commands, ...menu.menus, ...menu.standardItems].map((row) => [row.id, row.label])))
})

it('the host’s menu state record takes the table’s commands and nothing else', () => {
  const schema = commandMap.host_menu_state.input
  const all = Object.fromEntries(menu.commands.map((c) => [c.id, true]))
  expect(schema.safeParse(all).success).toBe(true)
  expect(schema.safeParse({ ...all, quit: true }).success).toBe(false)
})

it('the source scan finds the table’s labels', () => {
  const text = readFileSync(join(import.meta.dirname, '..', '..', 'generated', 'menuTable.ts'), 'utf8')
  for (const row of [...menu.commands, ...menu.menus, ...menu.standardItems]) expect(text).toContain(`msg(${JSON.stringify(row.label)})`)
})
