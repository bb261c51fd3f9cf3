// The program over storage that fails it: a full disk, a recovery folder that cannot be written, and a
// recovery store another process holds. The user keeps working and keeps getting the work out to a file.
import { execFileSync, spawn } from 'node:child_process'
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { answerChooser, saveThroughChooser } from '../chooser.mjs'
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { check, makeHome, sleep, startProgram, withProgram } from '../harness.mjs'
import { click, CLOSE_DIALOG, fill, noticesFrom, pageShows, PROJECT_HEADING, untilAtRest, untilTrue, TOP_BAR_SAVE_STATE } from '../page.mjs'

const SHORTCUT = `
  window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, shiftKey: arguments[1], bubbles: true }))
  return true`

const DISK_FULL = 'Not enough disk space. The file was not changed.'
// A refused change speaks of the recovery copy it could not write; a refused save, of its file.
const CHANGE_DISK_FULL = 'Change not applied: the disk has no room left for the recovery copy. Free up disk space and make the change again.'
const SAVE_STATE = `return document.querySelector('.topbar')?.innerText ?? ''`
const NOTICE = `return document.querySelector('.recovery-notice')?.textContent ?? null`
// The top bar's save state, and the sidebar's words on where the work is kept.
const SAVE_PILL = TOP_BAR_SAVE_STATE
const SIDEBAR_CARDS = `return { copy: document.querySelector('[data-testid="sidebar-copy"]')?.textContent, local: document.querySelector('[data-testid="sidebar-local"]')?.textContent }`
const NO_COPY_CARDS = { copy: 'No automatic copy is kept on this device. Save your workspace to a file so that your work is not lost.', local: 'In this window and in the files you save' }
const FILE_SAVED_COPY_NOT_UPDATED = 'File saved. Could not update the recovery copy.'

// Waits until the top bar's save state reads `label`.
const pillReads = (p, label, what) => p.waitFor(() => p.execute(SAVE_PILL), (text) => text === label, 20_000, what)

async function checkNoCopyCards(p) {
  const cards = await p.execute(SIDEBAR_CARDS)
  check(JSON.stringify(cards) === JSON.stringify(NO_COPY_CARDS), `the sidebar reads ${JSON.stringify(cards)}`)
}

function keepShot(p, name) {
  return p.screenshot().then((shot) => writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', name), Buffer.from(shot, 'base64')))
}

const dataDirOf = (home) => join(home, '.local', 'share', 'com.stowra.cargo.desktop')

async function loadDemo(p) {
  await click(p, 'Load demo data', { prefix: true, within: 'body' })
  await p.waitFor(() => p.execute(PROJECT_HEADING), (name) => typeof name === 'string' && name.length > 0, 20_000, 'no planner heading')
}

// Types a project name into its settings and saves; the caller waits for what the page makes of it.
async function typeProjectName(p, name) {
  await click(p, 'Project Settings', { prefix: true, within: 'body' })
  await fill(p, 'Project name', name)
  await click(p, 'Save')
}

async function saveAsThroughPanel(p, path) {
  await p.execute(SHORTCUT, ['s', true])
  await fill(p, 'File name', path.split('/').pop())
  await saveThroughChooser(p, 'Save', path)
}

// Fills the filesystem under `folder` to the last block.
function fillUp(folder) {
  for (let i = 0; ; i++) {
    try {
      writeFileSync(join(folder, `filler-${i}`), Buffer.alloc(1 << 20))
    } catch {
      break
    }
  }
  for (let i = 0; ; i++) {
    try {
      writeFileSync(join(folder, `filler-small-${i}`), Buffer.alloc(4096))
    } catch {
      break
    }
  }
}

const waitForFile = (path) => untilTrue(() => existsSync(path), `${path} never appeared`)

// Page side: true once the page has drawn two frames since it was asked, so what it shows now reached the screen.
const DRAWN = 'await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))); return true'

export const tests = [
  {
    name: 'on a full disk the refused change, a save and a page switch say the disk is full, the view keeps running, and a change lands once there is room',
    timeoutMs: 240_000,
    run: async (binary) => {
      const home = makeHome()
      // A small filesystem of its own for HOME: the program's data, its caches and the saved file.
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=40m,mode=0700', 'tmpfs', home])
      try {
        const p = await startProgram(binary, { home, keepHome: true })
        try {
          await loadDemo(p)
          await p.waitFor(() => p.executeAsync(READ_RECOVERY_COPY), (c) => c.status === 'ready' && c.envelope.includes('"placements"'), 60_000, 'the demo plan was never stored')
          const view = p.webProcess()
          const filler = join(home, 'filler')
          mkdirSync(filler)
          fillUp(filler)

          await typeProjectName(p, 'Does not fit')
          await pageShows(p, CHANGE_DISK_FULL)
          await p.execute(CLOSE_DIALOG)

          await saveAsThroughPanel(p, join(home, 'Full.stowra'))
          await p.waitFor(() => p.execute(`return document.querySelector('dialog[open] [role=alert]')?.textContent ?? ''`), (text) => text.includes(DISK_FULL), 20_000, 'the save did not say the disk is full')
          await p.execute(CLOSE_DIALOG)

          await click(p, 'My Projects', { prefix: true, within: 'body' })
          await pageShows(p, CHANGE_DISK_FULL)
          // A view that cannot write its caches on a full disk ended at its next drawing (the settings dialog above,
          // at the latest), with nothing the page could say first. From the switched page drawn, a short window for
          // what the view finishes after drawing (a cache written from another thread), in which it must keep
          // answering, in the same process, with the warning shown; a crash ends the wait at once.
          await p.executeAsync(DRAWN)
          const windowEnd = Date.now() + 2_000
          while (Date.now() < windowEnd) {
            check(p.webProcess() === view && !p.log().includes("the web view's process ended"), 'the web view crashed on the full disk')
            check((await p.execute('return document.body.innerText')).includes(CHANGE_DISK_FULL), 'the disk-full warning went away')
            await sleep(250)
          }
          check((await p.execute(SAVE_STATE)).includes('Not saved'), `the top bar reads ${await p.execute(SAVE_STATE)}`)
          check(p.webProcess() === view, 'the web view was restarted')
          check(!p.log().includes("the web view's process ended"), 'the web view crashed')

          rmSync(filler, { recursive: true, force: true })
          await click(p, 'Planner', { within: 'body' })
          await typeProjectName(p, 'Fits again')
          await p.waitFor(() => p.execute(PROJECT_HEADING), (name) => name === 'Fits again', 20_000, 'the change was not taken once there was room')
          await p.waitFor(() => p.execute('return document.body.innerText'), (text) => !text.includes('disk has no room left'), 10_000, 'a disk-full warning stayed after a change landed')
        } finally {
          await p.stop()
        }
      } finally {
        execFileSync('umount', ['--lazy', home])
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: 'with a recovery folder that cannot be written the user starts the demo and saves it to a file',
    timeoutMs: 180_000,
    run: async (binary) => {
      const home = makeHome()
      // A regular file where the recovery folder belongs: the store cannot make its folder.
      mkdirSync(dataDirOf(home), { recursive: true })
      writeFileSync(join(dataDirOf(home), 'recovery'), 'not a folder')
      try {
        await withProgram(
          binary,
          async (p) => {
            await p.waitFor(() => p.execute(NOTICE), (text) => typeof text === 'string', 20_000, 'no recovery notice')
            check((await p.execute(NOTICE)).includes('The recovery copy is unavailable'), `the notice reads ${await p.execute(NOTICE)}`)
            await loadDemo(p)
            // Nothing holds the demo but the page: the frame says no copy is kept, not that one is on this device.
            await pillReads(p, 'No automatic copy', 'the top bar does not say that no automatic copy is kept')
            await checkNoCopyCards(p)
            await keepShot(p, 'storage-unwritable-no-copy.png')
            const file = join(home, 'Without a copy.stowra')
            const savedSaid = await noticesFrom(p)
            await saveAsThroughPanel(p, file)
            await savedSaid.shown(FILE_SAVED_COPY_NOT_UPDATED, { timeout: 20_000 })
            // The demo's cargo, not the empty workspace a page without work would write.
            await p.waitFor(() => existsSync(file) && readFileSync(file, 'utf8').includes('"cargo":[{'), (v) => v, 10_000, 'the saved file lacks the demo cargo')
            check((await p.execute(NOTICE))?.includes('Work continues, but save the file yourself.'), 'the notice no longer says that no copy is kept')
            // The file holds everything shown, which is what the top bar says now.
            await pillReads(p, 'Saved to file', 'the top bar does not say that the file holds the work')
            await checkNoCopyCards(p)
            await keepShot(p, 'storage-unwritable-saved-to-file.png')
          },
          { home, keepHome: true },
        )
      } finally {
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: 'with the recovery folder on a read-only mount holding intact slots the notice offers the copy, which is saved to a file, opened and saved again',
    timeoutMs: 240_000,
    run: async (binary) => {
      const home = makeHome()
      const recovery = join(dataDirOf(home), 'recovery')
      let mounted = false
      try {
        await withProgram(
          binary,
          async (p) => {
            await loadDemo(p)
            await typeProjectName(p, 'Kept on a read-only folder')
            await p.waitFor(() => p.executeAsync(READ_RECOVERY_COPY), (c) => c.status === 'ready' && c.envelope.includes('Kept on a read-only folder'), 30_000, 'the copy never held the name')
          },
          { home, keepHome: true },
        )
        const slots = () => readdirSync(recovery).sort().map((name) => `${name}:${readFileSync(join(recovery, name)).length}`)
        const before = slots()
        check(before.some((entry) => entry.startsWith('slot-')), `no slot in ${before}`)
        // The folder mounted read-only over itself: root can write through file modes, not through this.
        execFileSync('mount', ['--bind', recovery, recovery])
        mounted = true
        execFileSync('mount', ['-o', 'remount,bind,ro', recovery])
        await withProgram(
          binary,
          async (p) => {
            await p.waitFor(() => p.execute(NOTICE), (text) => typeof text === 'string' && text.includes('can be read but not written'), 20_000, 'no notice of the readable copy')
            check((await p.execute(NOTICE)).includes('No new automatic copy will be written'), `the notice reads ${await p.execute(NOTICE)}`)
            console.log(`      window ${JSON.stringify(await p.windowRect())}`)
            writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'stowra-readable-recovery-copy.png'), Buffer.from(await p.screenshot(), 'base64'))

            // The copy is a workspace file: the name typed with its extension is the name written.
            const exported = join(home, 'Kept copy.stowra')
            const exportedSaid = await noticesFrom(p)
            await click(p, 'Save the copy to a file…', { within: '.recovery-notice' })
            await answerChooser('Save', exported)
            await exportedSaid.shown('Recovery copy saved: Kept copy.stowra', { timeout: 20_000 })
            check(readFileSync(exported, 'utf8').includes('Kept on a read-only folder'), 'the saved copy lacks the work')
            check(JSON.parse(readFileSync(exported, 'utf8')).format === 'vessora-workspace-file', 'the saved copy is no workspace file')
            check(readdirSync(home).filter((name) => name.startsWith('Kept copy')).join() === 'Kept copy.stowra', `saved as ${readdirSync(home)}`)

            await click(p, 'Open the copy', { within: '.recovery-notice' })
            await p.waitFor(() => p.execute(PROJECT_HEADING), (name) => name === 'Kept on a read-only folder', 20_000, 'the copy was not opened')
            await p.waitFor(() => p.execute(NOTICE), (text) => text?.includes('Work continues, but save the file yourself.') === true, 10_000, 'the notice does not say that no copy is written')
            const file = join(home, 'From the copy.stowra')
            const savedSaid = await noticesFrom(p)
            await saveAsThroughPanel(p, file)
            await savedSaid.shown('File saved. Could not update the recovery copy.', { timeout: 20_000 })
            check(readFileSync(file, 'utf8').includes('Kept on a read-only folder'), 'the saved file lacks the work')
          },
          { home, keepHome: true },
        )
        check(JSON.stringify(slots()) === JSON.stringify(before), 'the read-only store changed')
      } finally {
        if (mounted) execFileSync('umount', ['--lazy', recovery])
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: 'with the recovery store held by another process a file is opened, edited and saved in place',
    timeoutMs: 240_000,
    run: async (binary) => {
      const home = makeHome()
      const file = join(home, 'Held apart.stowra')
      let holder = null
      try {
        await withProgram(
          binary,
          async (p) => {
            await loadDemo(p)
            // A save pressed while the demo's plan is calculated and written is refused; the page says when it rests.
            await untilAtRest(p)
            const savedSaid = await noticesFrom(p)
            await saveAsThroughPanel(p, file)
            await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
          },
          { home, keepHome: true },
        )
        // Another process holding the store's lock for the rest of the test, once the first program has let it go.
        const taken = join(home, 'lock-taken')
        holder = spawn('flock', ['--exclusive', '--timeout', '30', join(dataDirOf(home), 'recovery', 'recovery.lock'), 'sh', '-c', `touch '${taken}'; exec sleep 200`], { stdio: 'ignore' })
        await waitForFile(taken)
        const copies = readdirSync(join(dataDirOf(home), 'recovery')).sort()
        await withProgram(
          binary,
          async (p) => {
            await p.waitFor(() => p.execute(NOTICE), (text) => typeof text === 'string' && text.includes('in use by another Stowra process'), 20_000, 'no notice of the held store')
            const openedSaid = await noticesFrom(p)
            await click(p, 'Open another file', { within: '.recovery-notice' })
            await answerChooser('Open', file)
            await openedSaid.shown('Workspace opened.', { timeout: 30_000 })
            await p.waitFor(() => p.execute(NOTICE), (text) => text?.includes('the automatic copy is not written') === true, 10_000, 'the notice does not say that no copy is written')
            await pillReads(p, 'Saved to file', 'the top bar does not say that the opened file holds the work')
            await checkNoCopyCards(p)
            await typeProjectName(p, 'Edited beside the held store')
            await p.waitFor(() => p.execute(PROJECT_HEADING), (name) => name === 'Edited beside the held store', 20_000, 'the edit was not taken')
            await pillReads(p, 'No automatic copy', 'the top bar does not say that the edit is kept nowhere yet')
            const savedInPlaceSaid = await noticesFrom(p)
            await p.execute(SHORTCUT, ['s', false])
            await p.waitFor(() => readFileSync(file, 'utf8').includes('Edited beside the held store'), (v) => v, 20_000, 'the file was not saved in place')
            await savedInPlaceSaid.shown(FILE_SAVED_COPY_NOT_UPDATED, { timeout: 20_000 })
            await pillReads(p, 'Saved to file', 'the top bar does not say that the file holds the edit')
            await checkNoCopyCards(p)
          },
          { home, keepHome: true },
        )
        check(JSON.stringify(readdirSync(join(dataDirOf(home), 'recovery')).sort()) === JSON.stringify(copies), 'the held store was written')
      } finally {
        holder?.kill('SIGKILL')
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
]
