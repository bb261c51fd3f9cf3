// The file commands with the real GTK file chooser: the page asks for a new
// workspace file, the chooser opens over "main" (transient for it), the user
// types a name without the extension and confirms; saving onto that file
// again asks before replacing.
import { existsSync, mkdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { findWindow, keys, run, visibleWindows } from '../chooser.mjs'
import { FRAME_CODEC } from '../frames.mjs'
import { check, sleep, withProgram } from '../harness.mjs'

const ENVELOPE = JSON.stringify({
  format: 'vessora-workspace-file',
  schemaVersion: 1,
  includesSecrets: false,
  encryption: null,
  data: { format: 'vessora-workspace', note: 'e2e' },
})

// Starts file_save to a new file in the page without waiting for it: the
// answer comes only after the chooser is answered.
function startSaveAs(p, suggestedName) {
  return p.execute(
    `${FRAME_CODEC}
     const frame = encodeFrame({
       target: { kind: 'new', suggestedName: arguments[0], accept: { description: 'Stowra workspace', extensions: ['stowra'] } },
       content: { kind: 'text', mediaType: 'application/json' } }, arguments[1])
     window.__fileSave = null
     window.__STOWRA_HOST__.invoke('file_save', frame).then(
       (reply) => { window.__fileSave = reply },
       (error) => { window.__fileSave = { thrown: String(error) } })
     return true`,
    [suggestedName, ENVELOPE],
  )
}

function saveResult(p) {
  return p.waitFor(() => p.execute('return window.__fileSave'), (r) => r !== null, 20_000, 'file_save did not answer')
}

export const tests = [
  {
    name: 'Save As goes through the GTK chooser and appends the extension; a second save asks to replace',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const folder = join(p.home, 'chosen')
        mkdirSync(folder)
        const typed = join(folder, 'E2E plan')

        await startSaveAs(p, 'E2E plan')
        const chooser = await findWindow('Save')
        const main = await findWindow('Stowra')
        const { stdout: transient } = await run('xprop', ['-id', chooser, 'WM_TRANSIENT_FOR'])
        check(Number(transient.trim().split('#').pop()) === Number(main), `the chooser is not over "main": ${transient}`)
        // The suggested name is preselected; typing a full path replaces it.
        await keys(chooser, 'key', '--clearmodifiers', 'ctrl+a')
        await run('xdotool', ['type', '--delay', '20', typed])
        await sleep(300)
        await run('xdotool', ['key', 'Return'])
        const first = await saveResult(p)
        check(first.ok === true, `first save: ${JSON.stringify(first)}`)
        check(first.value.replaced === false, 'a new file counts as not replaced')
        check(first.value.descriptor.displayName === 'E2E plan.stowra', `name ${first.value.descriptor.displayName}`)
        check(readFileSync(`${typed}.stowra`, 'utf8') === ENVELOPE, 'the workspace text was written')

        // The same file again: the chooser's own overwrite confirmation
        // appears and is accepted.
        await startSaveAs(p, 'E2E plan')
        const again = await findWindow('Save')
        await keys(again, 'key', '--clearmodifiers', 'ctrl+a')
        await run('xdotool', ['type', '--delay', '20', `${typed}.stowra`])
        await sleep(300)
        const before = new Set(await visibleWindows())
        await run('xdotool', ['key', 'Return'])
        // The confirmation is a new, untitled window over the chooser.
        const confirmation = await p.waitFor(
          async () => (await visibleWindows()).filter((id) => !before.has(id)).sort((a, b) => a - b)[0],
          (id) => id !== undefined,
          10_000,
          'no overwrite confirmation appeared',
        )
        check(!existsSync(join(folder, '.qvx-')) && readFileSync(`${typed}.stowra`, 'utf8') === ENVELOPE,
          'nothing is written before the user confirms')
        await keys(confirmation, 'key', 'alt+r')  // "_Replace"
        const second = await saveResult(p)
        check(second.ok === true, `second save: ${JSON.stringify(second)}`)
        check(second.value.replaced === true, 'saving onto the chosen file counts as replaced')
        check(!existsSync(`${typed}.stowra.stowra`), 'no second extension')
      }),
  },
]
