// The AI key on the real program with a real gnome-keyring: pasted in the personal AI settings and
// remembered across a restart, carried by a protected workspace file back into the keyring after it was
// deleted, and refused with the locked message while the keyring is locked.
import { execFileSync } from 'node:child_process'
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { answerChooser, run, saveThroughChooser } from '../chooser.mjs'
import { check, makeHome, withProgram } from '../harness.mjs'
import { click, fill, noticesFrom, pageShows } from '../page.mjs'

const KEY = 'sk-or-v1-e2eKeyFromTheTest_0123456789'
const PASSWORD = 'correct horse battery'
const ITEM = ['service', 'com.stowra.cargo.desktop', 'account', 'openrouter.api-key']
const IMPORTED_DIALOG = '[role="alertdialog"]'

const SHORTCUT = `
  window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, shiftKey: arguments[1], bubbles: true }))
  return true`

/** What the keyring holds for the AI key, or null when it holds nothing. */
function keyringItem(p) {
  try {
    return execFileSync('secret-tool', ['lookup', ...ITEM], { env: p.busEnv(), timeout: 10_000 }).toString()
  } catch {
    return null
  }
}

async function lockKeyring(p) {
  await run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.secrets', '--object-path', '/org/freedesktop/secrets', '--method', 'org.freedesktop.Secret.Service.Lock', "['/org/freedesktop/secrets/collection/login']"], { env: p.busEnv(), timeout: 10_000 })
}

async function openPlanner(p) {
  await click(p, 'Start a new project')
  await click(p, 'Cancel')
}

// The key form sits in the assistant's settings, which fold away once a key is set.
const KEY_FORM_OR_FOLDED = `
  if (document.body.innerText.includes('Your OpenRouter key')) return 'form'
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  const folded = dialog && [...dialog.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Settings')
  return folded ? 'folded' : null`

async function openKeySettings(p) {
  await click(p, 'Personal AI', { within: 'body' })
  const shown = await p.waitFor(() => p.execute(KEY_FORM_OR_FOLDED), (v) => v !== null, 30_000, 'the assistant showed neither its key form nor its settings button')
  if (shown === 'folded') await click(p, 'Settings')
  await pageShows(p, 'Your OpenRouter key')
}

async function pasteKey(p, { remember }) {
  await openKeySettings(p)
  await fill(p, 'Paste the key', KEY)
  if (remember) await fill(p, "Remember in the system's secure storage", true)
  await click(p, 'Save key')
  // A saved key folds the settings away; opened again, they show the key's status.
  await click(p, 'Settings')
}

async function saveWithKey(p, path) {
  await p.execute(SHORTCUT, ['s', true])
  await fill(p, 'File name', path.split('/').pop())
  await fill(p, 'Encrypt file with a password', true)
  await fill(p, 'Include my OpenRouter key', true)
  await fill(p, 'Password', PASSWORD)
  await fill(p, 'Repeat the password', PASSWORD)
  const savedSaid = await noticesFrom(p)
  await saveThroughChooser(p, 'Save', path)
  await p.waitFor(() => { try { return readFileSync(path, 'utf8').length > 0 } catch { return false } }, (v) => v, 30_000, 'the protected file was not written')
  await savedSaid.shown('Workspace saved to your file.', { timeout: 20_000 })
  const envelope = JSON.parse(readFileSync(path, 'utf8'))
  check(envelope.includesSecrets === true && envelope.encryption !== null, 'the file says it carries the key, encrypted')
  check(!readFileSync(path, 'utf8').includes(KEY), 'the key is not readable in the file')
}

// Page side: where the key question's choices stand against its frame, and which one has the focus.
const KEY_QUESTION_LAYOUT = `
  const dialog = document.querySelector('${IMPORTED_DIALOG}')
  const frame = dialog.getBoundingClientRect()
  const buttons = [...dialog.querySelectorAll('.dialog__footer button')]
  return {
    outside: buttons.filter((b) => { const r = b.getBoundingClientRect(); return r.left < frame.left || r.right > frame.right }).map((b) => b.textContent.trim()),
    first: buttons[0]?.textContent.trim() ?? null,
    focused: document.activeElement?.textContent.trim() ?? null,
  }`

// Page side: resolves once the fonts are in, no finite animation or transition (a focus ring's) runs, and a
// frame after that has been painted, so the screenshot shows the question as it stays.
const SETTLED_PAINT = `
  await document.fonts.ready
  const moving = () => document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations !== Infinity)
  await Promise.all(moving().map((a) => a.finished.catch(() => {})))
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
  return true`

/** At the window's size every choice of the key question lies inside its frame, the first one focused. */
async function checkKeyQuestionLayout(p) {
  const layout = await p.execute(KEY_QUESTION_LAYOUT)
  check(layout.outside.length === 0, `choices past the dialog's edges: ${layout.outside.join(', ')}`)
  check(layout.first === 'Use only in this session' && layout.focused === layout.first, `the dialog opened on ${layout.focused}, its first choice is ${layout.first}`)
  await p.executeAsync(SETTLED_PAINT)
  writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'stowra-key-question.png'), Buffer.from(await p.screenshot(), 'base64'))
}

/** Opens the protected file and answers the key question with the button `choice`. */
// Page side: whether an open dialog's alert holds arguments[0].
const DIALOG_ALERT_SAYS = `return [...document.querySelectorAll('dialog[open] [role="alert"]')].some((alert) => alert.textContent.includes(arguments[0]))`

async function openAndChoose(p, path, choice) {
  await p.execute(SHORTCUT, ['o', false])
  await answerChooser('Open', path)
  await fill(p, 'Workspace password', PASSWORD)
  await click(p, 'Open')
  await pageShows(p, 'The file contains an OpenRouter key')
  await checkKeyQuestionLayout(p)
  await click(p, choice, { within: IMPORTED_DIALOG })
}

export const tests = [
  {
    name: 'a key pasted with "remember" is in the keyring and still set after a restart',
    timeoutMs: 180_000,
    run: async (binary) => {
      const home = makeHome()
      try {
        await withProgram(
          binary,
          async (p) => {
            await openPlanner(p)
            await pasteKey(p, { remember: true })
            await pageShows(p, "The key is saved in the system's storage")
            check(keyringItem(p)?.includes(KEY), 'the keyring holds the key')
            check(!(await p.execute('return document.body.innerHTML')).includes(KEY), 'the page shows no key text')
          },
          { keyring: true, home },
        )
        await withProgram(
          binary,
          async (p) => {
            // The recovery copy brings the project back: the planner shows at once.
            await openKeySettings(p)
            await pageShows(p, "The key is saved in the system's storage")
          },
          { keyring: true, home },
        )
      } finally {
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: 'a protected file saved with the key puts the key back into the keyring after it was deleted',
    timeoutMs: 240_000,
    run: (binary) =>
      withProgram(
        binary,
        async (p) => {
          const folder = join(p.home, 'work')
          mkdirSync(folder)
          const file = join(folder, 'Keyed.stowra')
          await openPlanner(p)
          await pasteKey(p, { remember: true })
          await pageShows(p, "The key is saved in the system's storage")
          await click(p, 'Close')
          await saveWithKey(p, file)

          await openKeySettings(p)
          await click(p, 'Delete key')
          await click(p, 'Yes, delete the key')
          await pageShows(p, 'No OpenRouter key set')
          check(keyringItem(p) === null, 'the keyring no longer holds the key')
          await click(p, 'Close')

          const openedSaid = await noticesFrom(p)
          await openAndChoose(p, file, "Remember in the system's secure storage")
          await openedSaid.shown("Workspace opened. The key from the file was saved in the system's secure storage.", { timeout: 20_000 })
          check(keyringItem(p)?.includes(KEY), 'the keyring holds the key from the file')
          await openKeySettings(p)
          await pageShows(p, "The key is saved in the system's storage")
        },
        { keyring: true },
      ),
  },
  {
    name: 'a protected file opened with "remember" while the keyring is locked says the storage is locked',
    timeoutMs: 240_000,
    run: (binary) =>
      withProgram(
        binary,
        async (p) => {
          const folder = join(p.home, 'work')
          mkdirSync(folder)
          const file = join(folder, 'Keyed.stowra')
          await openPlanner(p)
          await pasteKey(p, { remember: false })
          await pageShows(p, 'The key lasts until the app closes')
          await click(p, 'Close')
          await saveWithKey(p, file)

          await lockKeyring(p)
          const lockedSaid = await noticesFrom(p)
          await openAndChoose(p, file, "Remember in the system's secure storage")
          // The keep is refused once the workspace is open, or the stage itself is refused: either way the
          // user reads that the storage is locked (in the opened notice, or in the file panel's alert), and
          // the keyring holds nothing.
          const locked = async () => (await lockedSaid.seen()).some((text) => /storage is locked/.test(text)) || (await p.execute(DIALOG_ALERT_SAYS, ['storage is locked']))
          await p.waitFor(locked, (said) => said === true, 30_000, 'the locked message never showed')
          check(keyringItem(p) === null, 'nothing was written to the locked keyring')
        },
        { keyring: true },
      ),
  },
]
