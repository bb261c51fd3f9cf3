// A command's button shows the row's label, the menu's shortcut for the platform the page runs on, and
// the row's state, which follows the store.
import { renderToStaticMarkup } from 'react-dom/server'
import { describe, expect, it } from 'vitest'
import { new_project } from '../../engine/core/records'
import type { MenuCommand } from '../../session/commands/commandTable'
import type { PlannerStore } from '../../session/store/store'
import { platformCapabilities } from '../../tests/browser/host_tables.js'
import { startedStore } from '../../tests/support/testStore'
import { DesktopUiProvider } from './desktopUi'
import { useCommand } from './useCommand'
import { PlannerProvider } from './usePlanner'

function Shown({ id }: { id: MenuCommand }) {
  const command = useCommand(id)
  return (
    <button title={command.hint} data-shortcut={command.shortcut} disabled={!command.enabled}>
      {command.label}
    </button>
  )
}

function render(store: PlannerStore, id: MenuCommand, platform: string | null): string {
  const button = <Shown id={id} />
  const shell = platform === null ? null : { runtime: { kind: 'desktop' as const, platform }, capabilities: platformCapabilities }
  return renderToStaticMarkup(
    <PlannerProvider store={store}>
      {shell ? <DesktopUiProvider shell={shell}>{button}</DesktopUiProvider> : button}
    </PlannerProvider>,
  )
}

describe('useCommand', () => {
  it.each([
    { id: 'undo', platform: null, title: 'Undo (Ctrl+Z)', label: 'Undo', shortcut: 'Ctrl+Z' },
    { id: 'redo', platform: 'linux', title: 'Redo (Ctrl+Y)', label: 'Redo', shortcut: 'Ctrl+Y' },
    { id: 'redo', platform: 'macos', title: 'Redo (⇧⌘Z)', label: 'Redo', shortcut: '⇧⌘Z' },
    { id: 'help', platform: 'macos', title: 'Help (F1)', label: 'Help', shortcut: 'F1' },
    { id: 'about', platform: 'linux', title: 'About', label: 'About', shortcut: '' },
  ] as const)('$id on $platform is titled "$title"', async ({ id, platform, title, label, shortcut }) => {
    const html = render(await startedStore(new_project(Date.now())), id, platform)
    expect(html).toContain(`title="${title}"`)
    expect(html).toContain(`data-shortcut="${shortcut}"`)
    expect(html).toContain(`>${label}</button>`)
  })

  it('is enabled as the row is: undo only once there is an edit to undo', async () => {
    const store = await startedStore(new_project(Date.now()))
    expect(render(store, 'undo', 'linux')).toContain('disabled')
    expect(await store.edit_project({ name: 'Edited' })).toBe(true)
    expect(render(store, 'undo', 'linux')).not.toContain('disabled')
  })
})
