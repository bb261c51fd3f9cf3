// Workspace files on the real program, through the page's own panels and shortcuts and the GTK chooser:
// save as, open, edit and save in place, a refused save over a file another program changed, and a
// password-protected file opened again with its password.
import { spawnSync } from 'node:child_process'
import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, truncateSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { answerChooser, findWindow, keys, saveThroughChooser, visibleWindows } from '../chooser.mjs'
import { FRAME_CODEC, READ_RECOVERY_COPY } from '../frames.mjs'
import { check, sleep, withHome, withProgram } from '../harness.mjs'
import { REFUSED, pressUntil } from '../../shared/save_state.mjs'
import { click, CLOSE_DIALOG, fill, noticesFrom, pageShows, PROJECT_HEADING, SAVE_WAIT, until, untilAtRest, untilCopyStored, TOP_BAR_SAVE_STATE } from '../page.mjs'

const SHORTCUT = `
  window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, shiftKey: arguments[1], bubbles: true }))
  return true`

const sha = (path) => createHash('sha256').update(readFileSync(path)).digest('hex')

// Renames the project through its settings dialog (whose Save is enabled only while the page takes edits).
async function rename(p, name) {
  await click(p, 'Project Settings')
  await fill(p, 'Project name', name)
  await click(p, 'Save')
  await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === name, 20_000, 'the name was not taken')
  // The rename's copy is written (after the autosave's pause) before a save may start.
  await untilCopyStored(p, `the copy never held the rename to ${name}`)
}

const revisionOf = async (p) => (await p.executeAsync(READ_RECOVERY_COPY)).revision

// Saves in place with Ctrl+S until the save has ended: the file holds `name` and the copy records the save. A save
// pressed while the automatic copy is written is refused with the wait notice, as it is for a user; the notice's
// panel is closed and the save pressed again once the copy is written.
async function saveInPlace(p, path, name) {
  let before
  await pressUntil({
    press: async () => {
      await untilCopyStored(p)
      before = await revisionOf(p)
      await p.execute(SHORTCUT, ['s', false])
    },
    outcome: () =>
      p.waitFor(
        async () => {
          if (readFileSync(path, 'utf8').includes(name)) return (await revisionOf(p)) > before ? 'saved' : null
          return (await p.execute('return document.body.innerText.includes(arguments[0])', [SAVE_WAIT])) ? REFUSED : null
        },
        (v) => v !== null,
        30_000,
        `the file never held ${name}, or the copy never recorded its save`,
      ),
    recover: () => p.execute(CLOSE_DIALOG),
    refused: (n) => `the save of ${name} was refused ${n} times while the page saved`,
  })
  return untilCopyStored(p, `the copy never settled after the save of ${name}`)
}

// A new project from the start screen, made without its first cargo row's form, which it opens; named `name`.
async function newProject(p, name = null) {
  await click(p, 'Start a new project')
  await click(p, 'Cancel')
  if (name !== null) await rename(p, name)
}

async function renameAndSaveInPlace(p, path, name) {
  await rename(p, name)
  await saveInPlace(p, path, name)
}

// A save pressed while the automatic copy is written is refused; the top bar says when it is written.
async function saveAsThroughPanel(p, path, password) {
  await untilCopyStored(p)
  await p.execute(SHORTCUT, ['s', true])
  await fill(p, 'File name', path.split('/').pop())
  if (password) {
    await fill(p, 'Encrypt file with a password', true)
    await fill(p, 'Password', password)
    await fill(p, 'Repeat the password', password)
  }
  await saveThroughChooser(p, 'Save', path)
}

async function openThroughChooser(p, path) {
  await p.execute(SHORTCUT, ['o', false])
  await answerChooser('Open', path)
}

export const tests = [
  {
    name: 'a workspace file is saved, opened, saved in place, refused after a foreign edit, and opened again with its password',
    timeoutMs: 240_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        const folder = join(p.home, 'work')
        mkdirSync(folder)
        const plain = join(folder, 'Plain.stowra')
        const secret = join(folder, 'Secret.stowra')

        // A new project opens its first cargo row's form; the project is made without it.
        await newProject(p, 'First version')
        const savedSaid = await noticesFrom(p)
        await saveAsThroughPanel(p, plain)
        await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
        check(readFileSync(plain, 'utf8').includes('First version'), 'the new file holds the workspace')

        const openedSaid = await noticesFrom(p)
        await openThroughChooser(p, plain)
        await openedSaid.shown('Workspace opened.', { timeout: 20_000 })

        const before = sha(plain)
        await renameAndSaveInPlace(p, plain, 'Second version')
        check(sha(plain) !== before, 'the file on disk changed')

        // A second save in place only works when the page took on the digest of what it wrote.
        await renameAndSaveInPlace(p, plain, 'Third version')

        writeFileSync(plain, readFileSync(plain, 'utf8') + '\n')
        const foreign = readFileSync(plain, 'utf8')
        await rename(p, 'Fourth version')
        await p.execute(SHORTCUT, ['s', false])
        await pageShows(p, 'Another program changed this file')
        check(readFileSync(plain, 'utf8') === foreign, 'the file another program changed was left alone')
        await click(p, 'Cancel')

        await saveAsThroughPanel(p, secret, 'correct horse battery')
        // The earlier notice may still show: the file itself tells when the save landed.
        await p.waitFor(() => existsSync(secret) && readFileSync(secret, 'utf8').length > 0, (v) => v, 30_000, 'the protected file was not written')
        await pageShows(p, 'Workspace saved to your file.')
        check(JSON.parse(readFileSync(secret, 'utf8')).encryption !== null, 'the protected file is encrypted')
        check(!readFileSync(secret, 'utf8').includes('Fourth version'), 'the protected file hides its content')

        await rename(p, 'Changed after the protected save')
        await p.execute(SHORTCUT, ['o', false])
        // The workspace has unsaved changes: the question comes first.
        await click(p, 'Do not save and open')
        await answerChooser('Open', secret)
        await fill(p, 'Workspace password', 'correct horse battery')
        await click(p, 'Open')
        await pageShows(p, 'Workspace opened.')
        await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === 'Fourth version', 20_000, 'the protected file did not open')
      }),
  },
]

// The projects of a stored workspace, wherever the envelope nests them.
function projectsIn(value) {
  if (Array.isArray(value)) return value.flatMap(projectsIn)
  if (!value || typeof value !== 'object') return []
  if (Array.isArray(value.projects) && value.projects.every((p) => typeof p?.id === 'string')) return value.projects
  return Object.values(value).flatMap(projectsIn)
}

async function showProjects(p) {
  await until(p, `const b = [...document.querySelectorAll('nav button')].find((b) => b.textContent.startsWith('My Projects')); b?.click(); return Boolean(b)`, [], 'no projects page')
  await pageShows(p, 'Loading plans saved in this workspace.')
}

// The page refuses an edit while the automatic copy is written (the user is asked to repeat it); a case
// that edits at once waits for the copy as a user would see it in the sidebar.
async function copyWritten(p) {
  await until(p, `return !document.body.innerText.includes('Updating automatic copy…')`, [], 'the automatic copy was never written')
}

// Hands a file to the page's file input as a user's choice would (WebDriver's file upload).
async function chooseFile(p, selector, path) {
  const found = await p.request('POST', p.sessionPath('/element'), { using: 'css selector', value: selector })
  await p.request('POST', p.sessionPath(`/element/${Object.values(found)[0]}/value`), { text: path })
}

tests.push({
  name: 'a project file exported and imported twice gives two more projects with their own ids',
  timeoutMs: 180_000,
  run: (binary) =>
    withProgram(binary, async (p) => {
      const file = join(p.home, 'Demo-project.json')
      await newProject(p, 'Exported project')
      await showProjects(p)
      await click(p, 'Download project Exported project')
      await answerChooser('Save', file)
      await p.waitFor(() => existsSync(file) && readFileSync(file, 'utf8').includes('Exported project'), (v) => v, 20_000, 'the project file was not written')
      const exported = JSON.parse(readFileSync(file, 'utf8'))
      check(exported.schemaVersion === 1 && exported.project.name === 'Exported project', 'the project file holds the project')

      const storedProjects = async () => projectsIn(JSON.parse((await p.executeAsync(READ_RECOVERY_COPY)).envelope))
      let stored
      for (let i = 0; i < 2; i++) {
        // An added project is shown in the planner: the list is opened again for the second import.
        await showProjects(p)
        await copyWritten(p)
        // The same notice again would only keep the one shown: the second import's own notice shows once the first's has gone.
        if (i > 0) await until(p, `return !document.body.innerText.includes('Project imported')`, [], 'the first import\'s notice never went', 30_000)
        await chooseFile(p, 'input[type=file][accept=".json"]', file)
        await pageShows(p, 'Project imported')
        stored = await p.waitFor(storedProjects, (projects) => projects.length === 2 + i, 20_000, `the copy never held ${2 + i} projects`)
      }
      const ids = new Set(stored.map((project) => project.id))
      check(ids.size === 3, `project ids ${[...ids]}`)
      check(stored.filter((project) => project.name === 'Exported project').length === 3, 'the imports keep the name')
    }),
})

// The experience switch's pressed button, and whether the full experience's toolbar is on the page (the
// simple one names its layout action "Try a tighter layout").
const EXPERIENCE_SHOWN = `
  const pressed = document.querySelector('.planner-experience [aria-pressed=true]')?.textContent ?? null
  const toolbar = [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Improve layout' && b.getClientRects().length > 0)
  return pressed + (toolbar ? ' with the toolbar' : '')`

// A click as the user's pointer gives it (WebDriver's element click) on the element the XPath finds.
async function pointerClick(p, xpath) {
  const found = await p.request('POST', p.sessionPath('/element'), { using: 'xpath', value: xpath })
  await p.request('POST', p.sessionPath(`/element/${Object.values(found)[0]}/click`), {})
}

const pointerClickExperience = (p, label) => pointerClick(p, `//*[contains(@class,'planner-experience')]//button[normalize-space()='${label}']`)

tests.push({
  name: 'a workspace file passed on the first launch opens once the page is attached, in the experience it was saved in',
  timeoutMs: 180_000,
  run: (binary) =>
    withHome(async (home) => {
      const file = join(home, 'Launched.stowra')
      await withProgram(
        binary,
        async (p) => {
          await newProject(p)
          await click(p, 'Full mode')
          await rename(p, 'Opened from the launch')
          const savedSaid = await noticesFrom(p)
          await saveAsThroughPanel(p, file)
          await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
        },
        { home, keepHome: true },
      )
      // A fresh data directory, so the name can only come from the file handed over at launch.
      rmSync(join(home, '.local'), { recursive: true, force: true })
      await withProgram(
        binary,
        async (p) => {
          await p.waitFor(() => p.execute(PROJECT_HEADING), (name) => name === 'Opened from the launch', 30_000, 'the launch file did not open')
          const shown = () => p.execute(EXPERIENCE_SHOWN)
          await p.waitFor(shown, (v) => v === 'Full mode with the toolbar', 10_000, 'the launch file did not open in full mode')
          await pointerClickExperience(p, 'Simple mode')
          await p.waitFor(shown, (v) => v === 'Simple mode', 10_000, 'the click on "Simple mode" changed nothing')
          await pointerClickExperience(p, 'Full mode')
          await p.waitFor(shown, (v) => v === 'Full mode with the toolbar', 10_000, 'the click on "Full mode" changed nothing')
        },
        { home, keepHome: true, args: [file] },
      )
    }),
})

// The file name the recovery copy now on disk records.
const RECOVERY_RECORD_NAME = `${FRAME_CODEC}
  const copy = decodeFrame(await window.__STOWRA_HOST__.invoke('recovery_read', {}))
  return copy.header.record?.fileName ?? null`

tests.push({
  name: 'a valid workspace file whose name holds a line feed opens from the launch, and its recovery copy carries the name with a blank',
  timeoutMs: 180_000,
  run: (binary) =>
    withHome(async (home) => {
      const saved = join(home, 'Saved.stowra')
      await withProgram(
        binary,
        async (p) => {
          await newProject(p, 'Named across two lines')
          const savedSaid = await noticesFrom(p)
          await saveAsThroughPanel(p, saved)
          await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
        },
        { home, keepHome: true },
      )
      const file = join(home, 'Two\nlines.stowra')
      renameSync(saved, file)
      rmSync(join(home, '.local'), { recursive: true, force: true })
      await withProgram(
        binary,
        async (p) => {
          await p.waitFor(() => p.execute(PROJECT_HEADING), (name) => name === 'Named across two lines', 30_000, 'the file with a line feed in its name did not open')
          await pageShows(p, 'Workspace opened.')
          const shown = await p.execute('return document.body.innerText')
          check(!shown.includes('Could not save the recovery copy'), 'the open blamed the recovery copy')
          const recorded = await p.waitFor(() => p.executeAsync(RECOVERY_RECORD_NAME), (name) => name !== null, 10_000, 'no recovery copy was written')
          check(recorded === 'Two lines.stowra', `the recovery copy names the file ${JSON.stringify(recorded)}`)
        },
        { home, keepHome: true, args: [file] },
      )
    }),
})

tests.push({
  name: 'a launch with a workspace file over the size limit shows one notice naming the file and the limit',
  timeoutMs: 120_000,
  run: (binary) =>
    withHome(async (home) => {
      const file = join(home, 'Huge.stowra')
      // 80 MiB of blanks: the host refuses it by its size before reading a byte.
      writeFileSync(file, '')
      truncateSync(file, 80 * 1024 * 1024)
      await withProgram(
        binary,
        async (p) => {
          await pageShows(p, '“Huge.stowra” was not opened. The workspace file must be smaller than 75 MiB.', 30_000)
          const shown = await p.execute('return document.body.innerText')
          check(shown.split('“Huge.stowra” was not opened.').length === 2, 'the notice is not shown exactly once')
        },
        { home, keepHome: true, args: [file] },
      )
    }),
})

// Opening again goes straight to the chooser when nothing changed; with changes the page asks first.
// Ctrl+O over the workspace: the chooser with no question before it, else what the page asked.
async function opensWithoutQuestion(p) {
  await p.execute(SHORTCUT, ['o', false])
  const chooser = await findWindow('Open', 10_000).catch(() => null)
  const asked = await p.execute(`return [...document.querySelectorAll('dialog[open]')].map((d) => d.innerText).join(' | ')`)
  if (chooser) await keys(chooser, 'key', 'Escape')
  return chooser !== null && !asked ? true : `chooser shown: ${chooser !== null}; asked: ${asked || 'nothing'}`
}

// Waits until the workspace is left alone long enough to show that nothing changes it by itself. What could change
// it (an automatic calculation, a preference written back) starts on the page's own pauses (350 ms before an
// automatic calculation, 450 ms before the automatic copy), and a change once started shows in the plan's pill
// or the top bar until it ends: from rest, a window well past those pauses, then rest again, covers it however
// long a calculation takes. Only the window is on the clock; nothing the page says marks the end of a pause
// that never started.
async function leftAlone(p) {
  await untilAtRest(p)
  await sleep(2_000)
  await untilAtRest(p, 'a change that started by itself never ended')
}

// The recovery copy records the file the workspace was saved to, so the next start knows it is saved.
const COPY_KNOWS_FILE = `${FRAME_CODEC}
  const copy = decodeFrame(await window.__STOWRA_HOST__.invoke('recovery_read', {}))
  return typeof copy.header.record?.savedDigest === 'string'`

tests.push({
  name: 'a workspace file with a current plan, opened and left alone, is no change',
  timeoutMs: 240_000,
  run: (binary) =>
    withProgram(binary, async (p) => {
      const file = join(p.home, 'Calculated.stowra')
      await click(p, 'Load demo data', { prefix: true })
      await click(p, 'Full mode')
      await pageShows(p, 'Plan calculated', 60_000)
      await untilAtRest(p)
      const savedSaid = await noticesFrom(p)
      await saveAsThroughPanel(p, file)
      await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
      // Over the saved file's own workspace the page asks nothing.
      const openedSaid = await noticesFrom(p)
      await openThroughChooser(p, file)
      await openedSaid.shown('Workspace opened.', { timeout: 20_000 })
      await leftAlone(p)
      const opened = await opensWithoutQuestion(p)
      check(opened === true, `the opened workspace counts as changed: ${opened}`)
    }),
})

tests.push({
  name: 'a saved workspace with a current plan, restored at the next start and left alone, is no change',
  timeoutMs: 240_000,
  run: (binary) =>
    withHome(async (home) => {
      const file = join(home, 'Restored.stowra')
      await withProgram(
        binary,
        async (p) => {
          await click(p, 'Load demo data', { prefix: true })
          await click(p, 'Full mode')
          await pageShows(p, 'Plan calculated', 60_000)
          await untilAtRest(p)
          const savedSaid = await noticesFrom(p)
          await saveAsThroughPanel(p, file)
          await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
          await p.waitFor(() => p.executeAsync(COPY_KNOWS_FILE), (v) => v === true, 20_000, 'the recovery copy never recorded the saved file')
        },
        { home, keepHome: true },
      )
      await withProgram(
        binary,
        async (p) => {
          await pageShows(p, 'Plan calculated', 60_000)
          await leftAlone(p)
          const opened = await opensWithoutQuestion(p)
          check(opened === true, `the restored workspace counts as changed: ${opened}`)
        },
        { home, keepHome: true },
      )
    }),
})

// Page side: the file name in the open save panel, or null while it is not shown.
const SAVE_PANEL = `[...document.querySelectorAll('dialog[open]')].find((d) => d.querySelector('.dialog__title')?.textContent === 'Save workspace')`
const SAVE_PANEL_NAME = `return ${SAVE_PANEL}?.querySelector('input[type=text]')?.value ?? null`
// Page side: presses the save panel's "Save"; the close question stays open beneath it while the save runs.
const SAVE_IN_PANEL = `const b = [...(${SAVE_PANEL}?.querySelectorAll('button') ?? [])].find((b) => b.textContent.trim() === 'Save' && !b.disabled); b?.click(); return Boolean(b)`

// Asks the window manager to close the main window, as its close button does.
function closeMainWindow(window) {
  const sent = spawnSync('python3', [join(dirname(fileURLToPath(import.meta.url)), '../support/wm_delete.py'), String(window)], { encoding: 'utf8' })
  check(sent.status === 0, `the close request failed (${sent.status}): ${sent.stderr}`)
}

tests.push({
  name: 'after a restart, Save in the close question opens the save panel with the saved file\'s name, then the chooser in its folder, and replaces it without asking again',
  timeoutMs: 240_000,
  run: (binary) =>
    withHome(async (home) => {
      const folder = join(home, 'ports')
      mkdirSync(folder)
      const file = join(folder, 'hamburg-4711.stowra')
      await withProgram(
        binary,
        async (p) => {
          await newProject(p, 'Saved before the restart')
          const savedSaid = await noticesFrom(p)
          await saveAsThroughPanel(p, file)
          await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
          await p.waitFor(() => p.executeAsync(COPY_KNOWS_FILE), (v) => v === true, 20_000, 'the recovery copy never recorded the saved file')
        },
        { home, keepHome: true },
      )
      await withProgram(
        binary,
        async (p) => {
          await p.waitFor(() => p.execute(PROJECT_HEADING), (name) => name === 'Saved before the restart', 30_000, 'the workspace was not restored')
          await rename(p, 'Edited after the restart')
          const main = await findWindow('Stowra')
          closeMainWindow(main)
          const footer = () => p.execute('return document.querySelectorAll("dialog[open] .dialog__footer button").length')
          await p.waitFor(footer, (n) => n === 3, 10_000, 'the page did not ask about the close')
          await p.execute('document.querySelectorAll("dialog[open] .dialog__footer button")[2].click()')
          // The save panel comes first, with the file's name, so that its protection can be chosen.
          const name = await p.waitFor(() => p.execute(SAVE_PANEL_NAME), (v) => v !== null, 10_000, 'the save panel did not open')
          check(name === 'hamburg-4711.stowra', `the save panel proposed ${name}`)
          await until(p, SAVE_IN_PANEL, [], 'no enabled Save in the save panel')
          const chooser = await findWindow('Save')
          const before = await visibleWindows()
          // Nothing typed: the chooser's own folder and name are taken as they are, and the workspace's own
          // unchanged file is written back without a question to replace it.
          await keys(chooser, 'key', 'Return')
          await p.waitFor(() => readFileSync(file, 'utf8').includes('Edited after the restart'), (v) => v, 20_000, 'the saved file was not written over').catch((error) => {
            throw new Error(`${error.message}; the chooser answered elsewhere or asked to replace the file`)
          })
          const asked = (await visibleWindows()).filter((id) => !before.includes(id))
          check(asked.length === 0, `a further question was shown: ${asked}`)
          check((await findWindow('Save', 2_000).catch(() => null)) === null, 'a second chooser opened')
        },
        { home, keepHome: true },
      )
    }),
})


const OPEN_DIALOG_TITLES = `return [...document.querySelectorAll('dialog[open]')].map((d) => d.querySelector('.dialog__title')?.textContent ?? '').join(' | ')`

tests.push({
  name: 'over a damaged recovery store the top bar shows the file panel and "Open another file" opens a file through the chooser',
  timeoutMs: 180_000,
  run: (binary) =>
    withProgram(binary, async (p) => {
      const file = join(p.home, 'Kept apart.stowra')
      await newProject(p, 'Opened past the damage')
      const savedSaid = await noticesFrom(p)
      await saveAsThroughPanel(p, file)
      await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
      // Both slots of the store damaged on disk, then the page read again as after a restart.
      const recovery = join(p.dataDir, 'recovery')
      for (const slot of ['slot-a.qvxr', 'slot-b.qvxr']) writeFileSync(join(recovery, slot), 'not a recovery copy', { mode: 0o600 })
      await p.execute('location.reload(); return true')
      await pageShows(p, 'The recovery copy could not be read', 30_000)

      await pointerClick(p, `//header[contains(@class,'topbar')]//button[normalize-space()='Workspace file']`)
      await p.waitFor(() => p.execute(OPEN_DIALOG_TITLES), (titles) => titles === 'Workspace file', 10_000, 'the top bar button showed no file panel')
      await click(p, 'Close')
      await p.waitFor(() => p.execute(OPEN_DIALOG_TITLES), (titles) => titles === '', 10_000, 'the file panel did not close')

      await pointerClick(p, `//*[contains(@class,'recovery-notice')]//button[normalize-space()='Open another file']`)
      await answerChooser('Open', file)
      await pageShows(p, 'Workspace opened.', 30_000)
      await p.waitFor(() => p.execute(PROJECT_HEADING), (name) => name === 'Opened past the damage', 10_000, 'the chosen file was not opened')
      check((await p.execute(`return document.querySelector('.recovery-notice')?.textContent ?? null`)) === null, 'the recovery notice stayed after the open')
      // The damaged copy is set aside, not overwritten.
      check(readdirSync(recovery).some((name) => name.startsWith('damaged-')), `the damaged copy was not kept: ${readdirSync(recovery).join(', ')}`)
    }),
})

// Page side: the file name the recovery copy records.
const COPY_FILE_NAME = `${FRAME_CODEC}
  const copy = decodeFrame(await window.__STOWRA_HOST__.invoke('recovery_read', {}))
  return copy.header.record?.fileName ?? null`

// Page side: the recovery notice's title, or null while none shows.
const RECOVERY_NOTICE_TITLE = `return document.querySelector('.recovery-notice-title')?.textContent ?? null`

// Page side: the top bar's save state.
const SAVE_PILL = TOP_BAR_SAVE_STATE
const COPY_WAITS = 'Copy waiting for password'

// Page side: presses the planner's "Project Settings" when the page offers it; false when it does not.
const OPEN_SETTINGS = `const b = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Project Settings' && !b.disabled); b?.click(); return Boolean(b)`

tests.push({
  name: 'an encrypted recovery copy still asks for its password after another encrypted file was opened in front of it and given up, or its replacement was cancelled, and opens with it',
  timeoutMs: 240_000,
  run: (binary) =>
    withHome(async (home) => {
      const folder = join(home, 'work')
      mkdirSync(folder)
      const other = join(folder, 'Other.stowra')
      const kept = join(folder, 'Kept.stowra')
      await withProgram(
        binary,
        async (p) => {
          await newProject(p, 'The other file')
          const savedSaid = await noticesFrom(p)
          await saveAsThroughPanel(p, other, 'another password')
          await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
          // The last save, with its own password, leaves the recovery copy encrypted with that password.
          await rename(p, 'Kept behind its password')
          await saveAsThroughPanel(p, kept, 'correct horse battery')
          await p.waitFor(() => existsSync(kept) && readFileSync(kept, 'utf8').length > 0, (v) => v, 30_000, 'the kept file was not written')
          await p.waitFor(() => p.executeAsync(COPY_FILE_NAME), (name) => name === 'Kept.stowra', 20_000, 'the recovery copy never recorded the kept file')
          await copyWritten(p)
        },
        { home, keepHome: true },
      )
      await withProgram(
        binary,
        async (p) => {
          await p.waitFor(() => p.execute(RECOVERY_NOTICE_TITLE), (v) => v === 'The recovery copy is encrypted', 30_000, 'the copy did not ask for its password')
          // Nothing is written while the copy waits, and the top bar says so rather than "On this device".
          check((await p.execute(SAVE_PILL)) === COPY_WAITS, `the top bar reads ${await p.execute(SAVE_PILL)} while the copy waits`)
          writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'copy-waiting-for-password.png'), Buffer.from(await p.screenshot(), 'base64'))
          await click(p, 'Open another file', { within: 'body' })
          await answerChooser('Open', other)
          await pageShows(p, 'The file is encrypted')
          await click(p, 'Cancel')
          await p.waitFor(() => p.execute(OPEN_DIALOG_TITLES), (titles) => titles === '', 10_000, 'the file\'s password panel did not close')
          check((await p.execute(RECOVERY_NOTICE_TITLE)) === 'The recovery copy is encrypted', 'the recovery copy no longer waits for its password')
          // An edit tried now does not reach the workspace.
          if (await p.execute(OPEN_SETTINGS)) {
            await fill(p, 'Project name', 'Edited over the copy')
            await click(p, 'Save')
          }
          check((await p.execute(PROJECT_HEADING)) !== 'Edited over the copy', 'the page took an edit over the waiting copy')

          // The other file opened with its password would take the copy's place: the page asks first, and
          // Cancel leaves the copy waiting.
          await click(p, 'Open another file', { within: 'body' })
          await answerChooser('Open', other)
          await pageShows(p, 'The file is encrypted')
          await fill(p, 'Workspace password', 'another password')
          await click(p, 'Open')
          await p.waitFor(() => p.execute(OPEN_DIALOG_TITLES), (titles) => titles === 'The file is encrypted | Open another file?', 20_000, 'no question in front of the password panel')
          await pageShows(p, 'Start a new local session? The previous recovery copy will be replaced.')
          writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'stowra-replace-copy-question.png'), Buffer.from(await p.screenshot(), 'base64'))
          await click(p, 'Cancel')
          await p.waitFor(() => p.execute(OPEN_DIALOG_TITLES), (titles) => titles === '', 10_000, 'the question or the file\'s password panel stayed open')
          check((await p.execute(RECOVERY_NOTICE_TITLE)) === 'The recovery copy is encrypted', 'the recovery copy no longer waits for its password after Cancel')
          check((await p.execute(PROJECT_HEADING)) !== 'The other file', 'the other file was opened after Cancel')
          check((await p.execute(SAVE_PILL)) === COPY_WAITS, `the top bar reads ${await p.execute(SAVE_PILL)} after Cancel`)
        },
        { home, keepHome: true },
      )
      await withProgram(
        binary,
        async (p) => {
          await p.waitFor(() => p.execute(RECOVERY_NOTICE_TITLE), (v) => v === 'The recovery copy is encrypted', 30_000, 'the copy did not ask for its password after the restart')
          await fill(p, 'Workspace password', 'correct horse battery')
          await click(p, 'Unlock', { within: 'body' })
          await pageShows(p, 'Workspace restored from the recovery copy.')
          await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === 'Kept behind its password', 20_000, 'the copy did not open with its password')
          await p.waitFor(() => p.execute(SAVE_PILL), (v) => v === 'Encrypted automatic copy', 20_000, 'the top bar does not say that the unlocked copy is kept')
        },
        { home, keepHome: true },
      )
    }),
})

// A workspace file whose layout history has filled the workspace to within one version of its limit: a project
// of one row whose long note each of its versions carries, in a simple experience that calculates nothing.
const SNAPSHOT_LIMIT = 52_428_800
function fullWorkspaceText() {
  const at = '2026-03-01T10:00:00.000Z'
  const cargo = [{ id: 'a', name: 'Crate', length: 100, width: 50, height: 40, quantity: 1, weight: 10, shape: 'box', color: '#e7a35d', upright: true, stackable: true, floorOnly: false, note: 'n'.repeat(19_000) }]
  const equipment = { preset: 'custom', name: 'Body', length: 600, width: 240, height: 240, doorWidth: 240, doorHeight: 240, payload: 10000, count: 1, gap: 0 }
  const projectNamed = (name) => ({ id: 'p1', name, reference: '', origin: '', destination: '', updatedAt: at, cargo, equipment, strategy: 'compact' })
  const entry = (n) => ({ id: `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`, number: n, createdAt: at, reason: 'Изменено название', project: projectNamed(`Full ${n}`) })
  const snapshot = (entries) => ({
    format: 'vessora-workspace',
    schemaVersion: 1,
    workspaceId: '0b5c2f0e-7a3d-4c55-9f51-2d7d1f6a9e10',
    createdAt: at,
    updatedAt: at,
    workspace: { version: 1, projects: [projectNamed(`Full ${entries.length}`)], activeId: 'p1', catalog: [], plans: {}, histories: { p1: { entries, currentId: entries.at(-1).id } } },
    preferences: { language: 'en', plannerExperience: 'simple' },
    personalAI: { settings: { apiKey: '', modelId: '', maxOutputTokens: 2048, maxCostUsd: 0.05 }, conversations: { version: 1, conversations: {} } },
  })
  // Versions up to 2,000 bytes below the limit, the rest filled in the first one's reason: the page's own
  // preferences fit in that room, one more version does not. Versions differ only in the digits of their number
  // (in the number and in the project's name), so the size of n of them is summed from one instead of writing
  // 50 MB out again for each guess; the file written is measured once at the end.
  const target = SNAPSHOT_LIMIT - 2_000
  const digits = (n) => String(n).length
  const first = Buffer.byteLength(JSON.stringify(snapshot([entry(1)])))
  const one = Buffer.byteLength(JSON.stringify(entry(1)))
  // Each further version adds its text and a comma; the project's name carries the count's digits.
  const grown = (size, n) => size + 1 + one + 2 * (digits(n) - 1) + digits(n) - digits(n - 1)
  let total = first
  let n = 1
  while (grown(total, n + 1) <= target) total = grown(total, ++n)
  const entries = Array.from({ length: n }, (_, i) => entry(i + 1))
  entries[0].reason += 'x'.repeat(target - total)
  const count = entries.length
  const file = (data) => ({ format: 'vessora-workspace-file', schemaVersion: 1, includesSecrets: false, encryption: null, data })
  const text = JSON.stringify(file(snapshot(entries)))
  const written = Buffer.byteLength(text) - Buffer.byteLength(JSON.stringify(file(null))) + 'null'.length
  check(written === target, `the full workspace is ${written} bytes, not ${target}`)
  return { text, count }
}

tests.push({
  name: 'keeping the earlier versions of a full workspace opened from a file asks for a new file beside it and leaves the opened file as it was',
  timeoutMs: 300_000,
  run: (binary) =>
    withProgram(binary, async (p) => {
      const folder = join(p.home, 'work')
      mkdirSync(folder)
      const opened = join(folder, 'Full job.stowra')
      const { text, count } = fullWorkspaceText()
      writeFileSync(opened, text)
      const before = sha(opened)

      await p.waitFor(() => p.execute('return document.body.innerText.length > 0'), (v) => v, 30_000, 'the page did not start')
      await openThroughChooser(p, opened)
      await pageShows(p, 'Workspace opened.', 120_000)
      await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === `Full ${count}`, 30_000, 'the full workspace is not shown')

      // One more version does not fit: the change is refused, and the refusal names the way on.
      await click(p, 'Project Settings', { within: 'body' })
      await fill(p, 'Project name', 'One version too many')
      await click(p, 'Save')
      await pageShows(p, 'Most of the room is taken by earlier versions of the layout history', 60_000)
      await p.execute(`const dialog = [...document.querySelectorAll('dialog[open]')].pop()
        ;[...(dialog?.querySelectorAll('button') ?? [])].find((b) => b.textContent.trim() === 'Cancel')?.click()
        return true`)
      await click(p, 'Keep earlier versions in a file…', { within: 'body' })

      // The save panel asks, proposing a new name beside the opened file; the opened file is never the target.
      await p.waitFor(() => p.execute(SAVE_PANEL_NAME), (v) => v !== null, 20_000, 'no save panel')
      check((await p.execute(SAVE_PANEL_NAME)) === 'Full job (earlier versions).stowra', `the panel proposes ${await p.execute(SAVE_PANEL_NAME)}`)
      writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'stowra-earlier-versions-file.png'), Buffer.from(await p.screenshot(), 'base64'))
      const kept = join(folder, 'Full job (earlier versions).stowra')
      await until(p, SAVE_IN_PANEL, [], 'no Save in the save panel')
      await answerChooser('Save', kept)
      await pageShows(p, 'Earlier versions are kept in', 120_000)

      check(sha(opened) === before, 'the opened file was written')
      const archive = JSON.parse(readFileSync(kept, 'utf8'))
      check(archive.data.workspace.histories.p1.entries.length === count, `the new file holds ${archive.data.workspace.histories.p1.entries.length} of ${count} versions`)
      // The workspace goes on with its current version, and the change fits again.
      await click(p, 'Project Settings', { within: 'body' })
      await fill(p, 'Project name', 'One version more')
      await click(p, 'Save')
      await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === 'One version more', 30_000, 'the change after keeping the versions was not taken')
      check(sha(opened) === before, 'the opened file was written after the versions were kept')
    }),
})
