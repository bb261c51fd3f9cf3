// The native menu shows the commands' shortcuts from its own table, which must name the keys this page
// binds on Linux, the platform the shell is built for.
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { expect, it } from 'vitest'
import { COMMAND_TABLE } from './commandTable'
import { shortcutLabel } from './menuCommands'

const NATIVE_TABLE = join(import.meta.dirname, '..', '..', '..', 'src', 'menu', 'menu_table.h')

it('the native menu table lists the twelve commands in order with the page’s Linux shortcuts', () => {
  const rows = [...readFileSync(NATIVE_TABLE, 'utf8').matchAll(/\{"(\w+)", "[^"]*", (?:true|false), "([^"]*)"\}/g)].map((m) => [m[1], m[2]])
  expect(rows).toEqual(COMMAND_TABLE.map((row) => [row.id, shortcutLabel(row.id, 'linux')]))
})
