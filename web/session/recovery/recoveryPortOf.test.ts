import { beforeAll, expect, it } from 'vitest'
import { createDesktopBridge, createNativePorts } from '../../host/bridge/desktopBridge'
import { bridgeVersion } from '../../tests/browser/host_tables.js'
import { recoveryPortOf } from './recoveryPortOf'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

it('saves a readable copy as a new workspace file, not as a JSON export', async () => {
  const descriptor = { ref: 'a'.repeat(32), displayName: 'rescued.stowra', size: 2, digest: 'f'.repeat(64), modifiedAt: null, kind: 'stowra' }
  const host = createScriptedHost({ commands: { file_save: { reply: { ok: true, value: { descriptor, replaced: false, delivery: 'durable' } } } } })
  const port = recoveryPortOf(await createNativePorts(createDesktopBridge(host), bridgeVersion))
  await expect(port.saveWorkspaceCopy('Stowra-recovery-original.stowra', '{}')).resolves.toMatchObject({ ok: true, value: { descriptor } })
  expect(host.calls.at(-1)).toEqual({
    command: 'file_save',
    frame: {
      header: {
        target: { kind: 'new', suggestedName: 'Stowra-recovery-original.stowra', accept: { description: 'Stowra workspace', extensions: ['.stowra'] } },
        content: { kind: 'text', mediaType: 'application/json' },
      },
      payload: [0x7b, 0x7d],
    },
  })
})
