// The desktop shell's window duties on the real program: the close handshake
// with the page, workspace files handed over by a second launch, and the
// native menu with the page's labels.
import { spawn, spawnSync } from 'node:child_process'
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { check, withProgram } from '../harness.mjs'
import { click } from '../page.mjs'

const here = dirname(fileURLToPath(import.meta.url))
const APP_PATH = '/com/stowra/cargo/desktop'
const APP_ID = 'com.stowra.cargo.desktop'
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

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
  await sleep(700)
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
          await sleep(500)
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
    name: 'a menu item reaches the page, a disabled one and Quit do not, and Quit asks the page',
    run: (binary) =>
      withProgram(binary, async (p) => {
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
    name: 'the menu shows the labels of the page language',
    run: (binary) =>
      withProgram(binary, async (p) => {
        await waitForPlanner(p)
        await p.request('POST', p.sessionPath('/url'), { url: 'stowra://localhost/index.html?lang=de' })
        await waitForPlanner(p)
        const groups = `[${Array.from({ length: 16 }, (_, i) => i).join(',')}]`
        const menus = await p.waitFor(
          async () => gdbus(p, `${APP_PATH}/menus/menubar`, 'org.gtk.Menus.Start', groups),
          (text) => text.includes("'Datei'"),
          10_000,
          'the menu did not take the German labels',
        )
        for (const label of ['Bearbeiten', 'Neues Projekt']) check(menus.includes(`'${label}'`), `the menu lacks ${label}`)
      }),
  },
]
