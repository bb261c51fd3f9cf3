// The desktop frame on the real program as a user meets it: the workspace file button in the top
// bar, a file chooser dismissed inside a dialog, and a recovery store that stops taking copies.
import { spawnSync } from 'node:child_process'
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { answerChooser, saveThroughChooser } from '../chooser.mjs'
import { check, sleep, withProgram } from '../harness.mjs'
import { click, fill, noticesFrom, pageShows, untilCopyStored } from '../page.mjs'

// A click as the user's pointer gives it (WebDriver's element click), which a file input needs to open its chooser.
async function userClick(p, selector) {
  const found = await p.request('POST', p.sessionPath('/element'), { using: 'css selector', value: selector })
  await p.request('POST', p.sessionPath(`/element/${Object.values(found)[0]}/click`), {})
}

const openDialogs = (p) => p.execute(`return [...document.querySelectorAll('dialog[open]')].map((d) => d.querySelector('.dialog__title')?.textContent ?? '')`)

export const tests = [
  {
    name: 'the top bar’s workspace file button saves the workspace through the chooser',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        const file = join(p.home, 'From the top bar.stowra')
        await click(p, 'Load demo data', { prefix: true })
        await pageShows(p, 'Placed 30 of 30', 60_000)
        await click(p, 'Workspace file', { within: 'header.topbar' })
        await click(p, 'Save')
        await fill(p, 'File name', 'From the top bar.stowra')
        const savedSaid = await noticesFrom(p)
        await saveThroughChooser(p, 'Save', file)
        await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
        check(existsSync(file) && readFileSync(file, 'utf8').includes('"format"'), 'the file was not written')
      }),
  },
  {
    // Under WebDriver the engine answers a file input's chooser itself, as a dismissed one when the
    // session names no file: the input then sends the same cancel a user's Escape in the chooser sends.
    name: 'a dismissed chooser of the import drop zone leaves the import dialog open',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await click(p, 'Load demo data', { prefix: true })
        await pageShows(p, 'Placed 30 of 30', 60_000)
        await click(p, 'Import', { within: 'body' })
        await p.waitFor(() => openDialogs(p), (titles) => titles.includes('Import cargo'), 10_000, 'no import dialog')
        await p.executeAsync(`
          const input = document.querySelector('dialog[open] input[type=file]')
          window.__chooserCancelled = new Promise((resolve) => input.addEventListener('cancel', () => resolve(true), { once: true }))
        `)
        await userClick(p, 'dialog[open] .cargo-dropzone')
        const cancelled = await p.executeAsync(`return await Promise.race([window.__chooserCancelled, new Promise((r) => setTimeout(() => r(false), 10000))])`)
        check(cancelled === true, 'the chooser was not dismissed')
        // The cancel has been heard; only a window of time shows that the dialog does not close after it.
        const end = Date.now() + 1_000
        while (Date.now() < end) {
          check((await openDialogs(p)).includes('Import cargo'), 'cancelling the chooser closed the import dialog')
          await sleep(100)
        }
      }),
  },
  {
    name: 'a recovery store that refuses the next copy shows the storage banner, whose Download copy saves a project file',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        const recovery = join(p.dataDir, 'recovery')
        const file = join(p.home, 'Rescued-project.json')
        await click(p, 'Load demo data', { prefix: true })
        await pageShows(p, 'Placed 30 of 30', 60_000)
        // The store holds the demo's copy before it is frozen: the next copy is the first it refuses.
        await untilCopyStored(p)
        // Root writes through file modes, so the folder and its files are made immutable instead.
        const frozen = [recovery, ...readdirSync(recovery).map((name) => join(recovery, name))]
        const chattr = (flag) => spawnSync('chattr', [flag, ...frozen], { encoding: 'utf8' })
        check(chattr('+i').status === 0, 'the recovery store could not be made read-only')
        try {
          await click(p, 'Project Settings')
          await fill(p, 'Project name', 'Kept by the banner')
          await click(p, 'Save')
          await pageShows(p, 'Download copy', 20_000)
          // The settings dialog keeps the refused change open; behind it the page is inert.
          await click(p, 'Cancel')
          await p.screenshot().then((png) => writeFileSync('/tmp/stowra-storage-banner.png', Buffer.from(png, 'base64')))
          await click(p, 'Download copy', { within: 'body' })
          await answerChooser('Save', file)
          await p.waitFor(() => existsSync(file) && readFileSync(file, 'utf8').length > 0, (v) => v, 20_000, 'the copy was not written')
          const copy = JSON.parse(readFileSync(file, 'utf8'))
          check(copy.schemaVersion === 1 && Array.isArray(copy.project?.cargo) && copy.project.cargo.length > 0, 'the copy is no project file')
        } finally {
          chattr('-i')
        }
      }),
  },
]
