// The PDF reports in the real program: the demo project's (30 boxes in a van) loading instructions and
// loading plan, each saved through the native save dialog, are PDFs whose text (read back with pdftotext)
// names the project and its cargo; while the instructions are made, the shortcut and the native menu start
// no second report.
import { execFileSync, spawnSync } from 'node:child_process'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { answerChooser, findWindow, keys, run } from '../chooser.mjs'
import { check, withProgram } from '../harness.mjs'
import { click, noticesFrom, pageShows, reportStatusFrom } from '../page.mjs'

// The save dialog opens once the report is drawn, which takes a while on a loaded machine.
const DRAWING_MS = 90_000

// Chooses a page item of the native menu as the bar does: its action on the session bus (a disabled one is dropped).
function chooseFromMenu(p, id) {
  const args = ['call', '--session', '--dest', 'com.stowra.cargo.desktop', '--object-path', '/com/stowra/cargo/desktop']
  spawnSync('gdbus', [...args, '--method', 'org.gtk.Actions.Activate', `page-${id}`, '[]', '{}'], { env: p.busEnv(), encoding: 'utf8' })
}

async function saveDialogs() {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Save$']).catch(() => ({ stdout: '' }))
  return stdout.trim().split('\n').filter(Boolean).length
}

/** Waits for the saved file, checks that it is a PDF and answers its text. */
async function savedPdf(p, file) {
  await p.waitFor(() => existsSync(file) && readFileSync(file).length > 1000, (v) => v, 60_000, `${file} was not saved`)
  const bytes = readFileSync(file)
  check(bytes.subarray(0, 5).toString('latin1') === '%PDF-', `${file} is not a PDF`)
  check(bytes.subarray(-1024).toString('latin1').includes('%%EOF'), `${file} ends before its trailer`)
  return execFileSync('pdftotext', ['-enc', 'UTF-8', file, '-'], { encoding: 'utf8' })
}

export const tests = [
  {
    name: 'the demo project\'s loading instructions and loading plan are saved through the save dialog and name the cargo',
    run: (binary) =>
      withProgram(binary, async (p) => {
        await pageShows(p, 'Where shall we start loading?', 30_000)
        await click(p, 'Load demo data', { prefix: true, within: 'body' })
        await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport unit.', 30_000)

        const instructions = join(p.home, 'Stowra-loading-instructions.pdf')
        // The report line moves from one stage to the next, and the notice passes, sooner than a loaded
        // machine lets the case look: both are waited for in their records, marked before the export.
        const status = await reportStatusFrom(p)
        const savedSaid = await noticesFrom(p)
        await click(p, 'Loading instructions · PDF', { prefix: true, within: 'body' })
        await status.shown('Preparing the loading instructions', { timeout: 10_000 })
        await keys(await findWindow('Stowra'), 'key', '--clearmodifiers', 'ctrl+shift+e')
        chooseFromMenu(p, 'exportPdf')
        await findWindow('Save', DRAWING_MS)
        await status.shown('Saving “Stowra-loading-instructions.pdf”…', { timeout: 10_000 })
        chooseFromMenu(p, 'exportPdf')
        check((await saveDialogs()) === 1, 'a second save dialog opened')
        await answerChooser('Save', instructions, DRAWING_MS)
        const instructionsText = await savedPdf(p, instructions)
        await savedSaid.shown('PDF saved.', { timeout: 30_000 })
        check((await saveDialogs()) === 0, 'another save dialog followed the first')
        for (const text of ['Loading instructions', 'Training example: 30 boxes in a van', 'Step 1 · item 1 · unit 1 — Box', 'Before loading']) {
          check(instructionsText.includes(text), `the instructions lack "${text}": ${instructionsText.slice(0, 400)}`)
        }

        const plan = join(p.home, 'Stowra-loading-plan.pdf')
        await click(p, 'Full mode', { within: 'body' })
        await click(p, 'Export', { within: 'body' })
        await click(p, 'Loading Plan · PDF', { prefix: true, within: 'body' })
        await answerChooser('Save', plan, DRAWING_MS)
        const planText = await savedPdf(p, plan)
        for (const text of ['Stowra / Loading plan', 'Training example: 30 boxes in a van', 'Item 1 · Box — 30 pcs', 'Loading order · vehicle 1']) {
          check(planText.includes(text), `the loading plan lacks "${text}": ${planText.slice(0, 400)}`)
        }
      }),
  },
]
