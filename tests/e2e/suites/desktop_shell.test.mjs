// The desktop shell's window duties on the real program: the close handshake
// with the page, workspace files handed over by a second launch, and the
// native menu bar in the window with the page's labels, used as a user does.
import { spawn, spawnSync } from 'node:child_process'
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { findWindow, keys, run, visibleWindows } from '../chooser.mjs'
import { check, storedOnDisk, withProgram, withSharedProgram } from '../harness.mjs'
import { click, untilCopyStored } from '../page.mjs'

const here = dirname(fileURLToPath(import.meta.url))
const APP_PATH = '/com/stowra/cargo/desktop'
const APP_ID = 'com.stowra.cargo.desktop'
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))
// The menu's table, which both the shell and the page are built from.
const MENU = JSON.parse(readFileSync(join(here, '..', '..', '..', 'context', 'menu.json'), 'utf8'))

// The program behind a script that writes its exit status to a file.
function statusRecorder(binary) {
  const dir = mkdtempSync(join(tmpdir(), 'stowra-status-'))
  const wrapper = join(dir, 'stowra')
  const status = join(dir, 'status')
  writeFileSync(wrapper, `#!/bin/sh\n"${binary}" "$@"\necho $? > "${status}"\n`)
  chmodSync(wrapper, 0o755)
  return { wrapper, status: () => (existsSync(status) ? readFileSync(status, 'utf8').trim() : null), remove: () => rmSync(dir, { recursive: true, force: true }) }
}

// Every visible window on this display gets the close button's request.
function closeWindows() {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', ''], { encoding: 'utf8' })
  const ids = found.stdout.split('\n').filter(Boolean)
  check(ids.length > 0, 'no visible window to close')
  const sent = spawnSync('python3', [join(here, '../support/wm_delete.py'), ...ids], { encoding: 'utf8' })
  check(sent.status === 0, `the close request failed (${sent.status} ${sent.error}): ${sent.stderr} ${ids}`)
}

function gdbus(program, objectPath, method, ...args) {
  const result = spawnSync('gdbus', ['call', '--session', '--dest', APP_ID, '--object-path', objectPath, '--method', method, ...args], {
    env: program.busEnv(),
    encoding: 'utf8',
    timeout: 10_000,
  })
  check(result.status === 0, `gdbus ${method} failed: ${result.stderr}`)
  return result.stdout
}

const activate = (program, action) => gdbus(program, APP_PATH, 'org.gtk.Actions.Activate', action, '[]', '{}')

// The bar's model as exported on the bus: every label of every menu, in one text. The bar's group
// names the groups of its menus, and those of their sections.
function menuText(program) {
  let text = ''
  const seen = new Set()
  let groups = [0]
  while (groups.length > 0) {
    for (const group of groups) seen.add(group)
    const reply = gdbus(program, `${APP_PATH}/menus/menubar`, 'org.gtk.Menus.Start', `[${groups.join(',')}]`)
    text += reply
    groups = [...new Set([...reply.matchAll(/':(?:submenu|section)': <\(uint32 (\d+)/g)].map((m) => Number(m[1])))].filter((g) => !seen.has(g))
  }
  return text
}

async function waitForLabels(program, labels, what) {
  return program.waitFor(async () => menuText(program), (text) => labels.every((label) => text.includes(`'${label}'`)), 10_000, what)
}

// Which of the page's items are enabled now, by id.
function enabledItems(program) {
  const text = gdbus(program, APP_PATH, 'org.gtk.Actions.DescribeAll')
  return Object.fromEntries([...text.matchAll(/'page-(\w+)': \((true|false)/g)].map(([, id, on]) => [id, on === 'true']))
}

// Chooses an item of the File menu with the keyboard, on the bar's own widget: F10 opens the first menu
// (the application menu), Right the File menu, and each Down selects the next enabled item. The keys go
// once every item down to the chosen one is enabled, so that the Downs are its place: a page that has
// just started enables Open before New project, which waits for the page's read of its recovery copy,
// and an item enabled while the keys go would take one of them.
async function chooseFromFileMenu(program, id) {
  const order = ['new', 'open', 'save', 'saveAs']
  const passed = order.slice(0, order.indexOf(id) + 1)
  await program.waitFor(async () => enabledItems(program), (e) => passed.every((item) => e[item] === true), 15_000, `${passed.join(', ')} did not all become enabled`)
  const before = new Set(await visibleWindows())
  const menusShown = async () => (await visibleWindows()).filter((window) => !before.has(window))
  await keys(await findWindow('Stowra'), 'key', 'F10')
  // A GTK menu is a popup window of its own: the application menu shows, then the File menu in its place.
  const [appMenu] = await program.waitFor(menusShown, (shown) => shown.length > 0, 20_000, 'F10 showed no menu')
  await run('xdotool', ['key', 'Right'])
  await program.waitFor(menusShown, (shown) => shown.length > 0 && !shown.includes(appMenu), 20_000, 'Right did not show the File menu')
  // Which item is selected is not seen from outside the menu: the keys keep a user's pace.
  for (let i = 0; i < passed.length; i++) await run('xdotool', ['key', '--delay', '100', 'Down'])
  await sleep(200)
  await run('xdotool', ['key', 'Return'])
}

async function waitGone(program, window, what) {
  await program.waitFor(async () => (await visibleWindows()).includes(Number(window)), (shown) => !shown, 10_000, what)
}

// Page script: switches the interface language as its selector does.
const SWITCH_LANGUAGE = `
  const select = [...document.querySelectorAll('select')].find((s) => s.getAttribute('aria-label') === arguments[0])
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, arguments[1])
  select.dispatchEvent(new Event('change', { bubbles: true }))
  return true`

// Page script: events heard from now on collect in window.__heard.
const LISTEN = `
  const rt = window.__STOWRA_HOST__
  window.__heard = window.__heard ?? []
  for (const event of args[0]) {
    const handler = rt.registerCallback((message) => window.__heard.push({ event: message.event, payload: message.payload }))
    await rt.invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler })
  }
  return true`

const heard = (program) => program.execute('return window.__heard ?? []')

async function waitForPlanner(program) {
  await program.waitFor(() => program.execute('return document.getElementById("root")?.childElementCount ?? 0'), (n) => n > 0, 20_000, 'the planner did not render')
}

// A new project that was never saved to a file: closing would lose it. The new project opens its first
// cargo row's form, which is closed again.
async function makeUnsavedProject(program) {
  await click(program, 'Start a new project', { within: 'body' })
  await program.waitFor(() => program.execute(`return document.querySelectorAll('dialog[open]').length`), (n) => n > 0, 10_000, 'no cargo form')
  // Every open dialog (the cargo form, and a settings dialog a menu item opened) is cancelled.
  await program.waitFor(
    () => program.execute(`const d = [...document.querySelectorAll('dialog[open]')].pop(); if (d) [...d.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Cancel')?.click(); return document.querySelectorAll('dialog[open]').length`),
    (n) => n === 0,
    10_000,
    'a dialog stayed open',
  )
  await program.waitFor(() => program.execute(`return Boolean(document.querySelector('.planner-heading h1'))`), (shown) => shown, 10_000, 'the new project was not shown')
  // The page is idle once the new project's automatic copy is written.
  await untilCopyStored(program)
}

export const tests = [
  {
    name: 'closing the window asks the page: cancel keeps it open, discard ends the program with status 0',
    timeoutMs: 90_000,
    run: async (binary) => {
      const recorder = statusRecorder(binary)
      try {
        await withProgram(recorder.wrapper, async (p) => {
          await waitForPlanner(p)
          await makeUnsavedProject(p)
          const question = () => p.execute('return document.querySelectorAll("dialog[open] .dialog__footer button").length')
          closeWindows()
          await p.waitFor(question, (n) => n === 3, 10_000, 'the page did not ask about the close')
          await p.execute('document.querySelectorAll("dialog[open] .dialog__footer button")[0].click()')
          await p.waitFor(question, (n) => n === 0, 5_000, 'the question stayed open')
          // The page has answered; only a window of time shows that the program does not end after it.
          for (const end = Date.now() + 1_000; Date.now() < end; await sleep(100)) {
            check(recorder.status() === null, 'the program ended after cancel')
          }
          check((await p.windowRect()).width > 0, 'the window went away after cancel')
          check(recorder.status() === null, 'the program ended after cancel')
          closeWindows()
          await p.waitFor(question, (n) => n === 3, 10_000, 'the second close was not asked')
          // The program may end before the click's reply comes back.
          await p.execute('document.querySelectorAll("dialog[open] .dialog__footer button")[1].click()').catch(() => {})
          await p.waitFor(async () => recorder.status(), (s) => s !== null, 10_000, 'the program did not end')
          check(recorder.status() === '0', `exit status ${recorder.status()}`)
        })
      } finally {
        recorder.remove()
      }
    },
  },
  {
    name: 'a second launch with 12 workspace arguments hands the first 8 to the page',
    run: (binary) =>
      withProgram(binary, async (p) => {
        await waitForPlanner(p)
        await p.executeAsync(LISTEN, [['desktop:file-opened', 'desktop:second-instance']])
        const dir = mkdtempSync(join(tmpdir(), 'stowra-second-'))
        try {
          const names = Array.from({ length: 12 }, (_, i) => `plan${i + 1}.stowra`)
          for (const name of names) writeFileSync(join(dir, name), '{}')
          const second = spawn(binary, ['--not-a-file', 'notes.txt', ...names], { cwd: dir, env: p.busEnv(), stdio: 'ignore' })
          const status = await new Promise((resolve) => second.once('exit', resolve))
          check(status === 0, `the second launch ended with ${status}`)
          const events = await p.waitFor(() => heard(p), (h) => h.some((e) => e.event === 'desktop:second-instance'), 10_000, 'no second-instance event')
          const opened = events.filter((e) => e.event === 'desktop:file-opened')
          check(opened.length === 8, `${opened.length} files announced`)
          check(opened.every((e) => e.payload.source === 'second-instance'), 'a file came with another source')
          const shown = opened.map((e) => e.payload.descriptor.displayName)
          check(JSON.stringify(shown) === JSON.stringify(names.slice(0, 8)), `announced ${shown}`)
          const batch = events.find((e) => e.event === 'desktop:second-instance').payload.files
          check(JSON.stringify(batch.map((d) => d.ref)) === JSON.stringify(opened.map((e) => e.payload.descriptor.ref)), 'the batch lists other files')
          check(await p.execute('return document.hasFocus()'), 'the window did not take the focus')
        } finally {
          rmSync(dir, { recursive: true, force: true })
        }
      }),
  },
  {
    // WebKitWebDriver ends its session with the web process, so after the restart the page is
    // reached only through the bar and the session bus.
    name: 'the bar follows a language switch, and after the web process restarts the new page relabels it and gets its items',
    timeoutMs: 90_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await waitForPlanner(p)
        await waitForLabels(p, ['File', 'New project'], 'the bar did not take the English labels')
        await p.execute(SWITCH_LANGUAGE, ['Interface language', 'de'])
        await waitForLabels(p, ['Datei', 'Bearbeiten', 'Neues Projekt'], 'the bar did not follow the language switch')
        await p.waitFor(async () => storedOnDisk(p.dataDir, 'vessora.language.v1', 'de'), (stored) => stored, 10_000, 'the language choice never reached the disk')
        // Labels only this test sends: the reloaded page must replace them with its own.
        const ids = [...MENU.commands, ...MENU.menus].map((row) => row.id)
        await p.executeAsync(
          `await window.__STOWRA_HOST__.invoke('host_menu_labels', { input: Object.fromEntries(args[0].map((id) => [id, 'T-' + id])) })
          return true`,
          [ids],
        )
        await waitForLabels(p, ['T-file', 'T-new'], 'the test labels were not shown')

        const before = p.webProcess()
        check(before !== undefined, 'no web process found under the program')
        process.kill(before, 'SIGKILL')
        await p.waitFor(() => p.webProcess(), (pid) => pid !== undefined && pid !== before, 20_000, 'no new web process started')
        const labels = await waitForLabels(p, ['Datei', 'Neues Projekt'], 'the reloaded page did not relabel the bar')
        check(!labels.includes("'T-file'"), 'a test label stayed after the reload')

        await chooseFromFileMenu(p, 'open')
        const chooser = await findWindow('Open')
        await keys(chooser, 'key', 'Escape')
        await waitGone(p, chooser, 'the open dialog stayed open')
      }),
  },
  // The menu cases share one program, started after the cases with programs of their own so that its window
  // is the only one on the display: Quit is answered with Cancel, the save dialog is dismissed, and the
  // German labels, which stay, come last.
  {
    name: 'a menu item reaches the page, a disabled one and Quit do not, and Quit asks the page',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        await waitForPlanner(p)
        await p.executeAsync(LISTEN, [['desktop:menu', 'desktop:close-requested']])
        activate(p, 'page-settings')
        activate(p, 'page-exportPdf') // disabled until the page enables it
        await p.waitFor(() => heard(p), (h) => h.length > 0, 10_000, 'the menu item did not reach the page')
        // Quit with a never saved workspace: the page is asked with the reason "quit" and keeps the program.
        await makeUnsavedProject(p)
        activate(p, 'quit')
        const events = await p.waitFor(() => heard(p), (h) => h.some((e) => e.event === 'desktop:close-requested'), 10_000, 'Quit did not ask the page')
        await p.execute('document.querySelectorAll("dialog[open] .dialog__footer button")[0]?.click()')
        const menu = events.filter((e) => e.event === 'desktop:menu')
        check(menu.length === 1 && menu[0].payload.action === 'settings', `menu events ${JSON.stringify(menu)}`)
        const close = events.find((e) => e.event === 'desktop:close-requested')
        check(close.payload.reason === 'quit', `close request ${JSON.stringify(close)}`)
      }),
  },
  {
    name: 'the menu bar sits above the page, and File → Save As… chosen with the keyboard opens the save dialog',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        await waitForPlanner(p)
        await waitForLabels(p, ['File', 'Save as…'], 'the bar did not take the page labels')
        const main = await findWindow('Stowra')
        const { stdout } = await run('xwininfo', ['-id', main])
        const windowHeight = Number(/Height:\s+(\d+)/.exec(stdout)[1])
        const pageHeight = await p.execute('return window.innerHeight')
        // A GTK menu bar is 20 to 40 pixels high with any usual theme and font.
        check(windowHeight - pageHeight >= 20 && windowHeight - pageHeight <= 40, `window ${windowHeight} px high, page ${pageHeight} px`)

        await chooseFromFileMenu(p, 'saveAs')
        // The page asks for the name first, then the shell's chooser opens.
        const pageDialog = () => p.execute(`return [...document.querySelectorAll('dialog[open]')].map((d) => d.querySelector('h2')?.textContent ?? '')`)
        await p.waitFor(pageDialog, (titles) => titles.includes('Save workspace'), 10_000, 'Save As did not reach the page')
        await p.execute(`[...document.querySelectorAll('dialog[open] button')].find((b) => b.textContent.trim() === 'Save').click()`)
        const chooser = await findWindow('Save')
        await keys(chooser, 'key', 'Escape')
        await waitGone(p, chooser, 'the save dialog stayed open')
      }),
  },
  {
    name: 'the clipboard shortcuts the Edit menu shows still reach the page first',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        await waitForPlanner(p)
        await waitForLabels(p, ['Edit'], 'no Edit menu')
        await p.execute(`window.__keys = []; window.addEventListener('keydown', (e) => { if (e.key !== 'Control') window.__keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key.toLowerCase()) }, true); return true`)
        await keys(await findWindow('Stowra'), 'key', '--clearmodifiers', '--delay', '100', 'ctrl+a', 'ctrl+c', 'ctrl+x', 'ctrl+v')
        const heardKeys = await p.waitFor(() => p.execute('return window.__keys'), (k) => k.length >= 4, 5_000, 'the page heard no keys')
        check(JSON.stringify(heardKeys) === JSON.stringify(['ctrl+a', 'ctrl+c', 'ctrl+x', 'ctrl+v']), `the page heard ${JSON.stringify(heardKeys)}`)
      }),
  },
  {
    name: 'the menu shows the labels of the page language, the clipboard, minimise and quit items too',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        await waitForPlanner(p)
        await p.request('POST', p.sessionPath('/url'), { url: 'stowra://localhost/index.html?lang=de' })
        await waitForPlanner(p)
        const german = ['Datei', 'Bearbeiten', 'Neues Projekt', 'Ausschneiden', 'Kopieren', 'Einfügen', 'Alles auswählen', 'Minimieren', 'Beenden']
        await waitForLabels(p, german, 'the menu did not take the German labels')
      }),
  },
]
