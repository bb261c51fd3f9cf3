// What the suites do on the program's page as a user would: press a button by its text, fill a
// field by its label, wait for a text, read the project heading. Controls are looked for in the
// topmost open dialog, as a user sees them, else in the page. A wait that runs out says what the
// page showed. What the browser cases ask of the page too (the notice record, the top bar's save state,
// a press made again while the page saves) is written once in tests/shared and adapted here.
import { NOTICE, REPORT_STATUS, recordFrom } from '../shared/page_record.mjs'
import { COPY_HOLDS_ALL, COPY_STORED, READ_SAVE_STATE, REFUSED, SAVE_WAIT, pressUntil } from '../shared/save_state.mjs'

export { COPY_HOLDS_ALL, SAVE_WAIT }

// Page side: the enabled button whose text is (with `prefix`, begins with) the name, or whose
// accessible label is the name; in the element matching `within` when one is given.
const CLICK_BUTTON = `
  const [name, prefix, within] = arguments
  const scope = within ? document.querySelector(within) : [...document.querySelectorAll('dialog[open]')].pop() ?? document
  const named = (b) => { const text = b.textContent.trim(); return (prefix ? text.startsWith(name) : text === name) || b.getAttribute('aria-label') === name }
  const button = scope && [...scope.querySelectorAll('button')].find((b) => !b.disabled && named(b))
  if (!button) return false
  button.click()
  return true`

// Page side: the control of the label with this text: a text field is typed into (Enter commits it), a checkbox clicked.
const FILL = `
  const scope = [...document.querySelectorAll('dialog[open]')].pop() ?? document
  const [label, value] = arguments
  const found = [...scope.querySelectorAll('label')].find((l) => l.textContent.trim() === label)
  const field = found?.control ?? found?.querySelector('input')
  if (!field) return false
  if (field.type === 'checkbox') { if (field.checked !== value) field.click(); return true }
  field.focus()
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, value)
  field.dispatchEvent(new Event('input', { bubbles: true }))
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
  return true`

// Page side: the project name in the planner's heading, null before the planner shows.
export const PROJECT_HEADING = `return document.querySelector('.planner-heading h1')?.textContent ?? null`

const pageText = (program) => program.execute('return document.body.innerText')

/** Runs `script` with `args` in the page until `accept` takes its value; a timeout says what the page shows. */
function waitInPage(program, script, args, accept, what, ms) {
  return program.waitFor(() => program.execute(script, args), accept, ms, what).catch(async (error) => {
    throw new Error(`${error.message}; the page shows: ${await pageText(program)}`)
  })
}

/** Runs `script` with `args` in the page until it returns true; a timeout says what the page shows. */
export function until(program, script, args, what, ms = 20_000) {
  return waitInPage(program, script, args, (v) => v === true, what, ms)
}

/**
 * Presses the button `name` once it is there and enabled; `prefix`: its text begins with the name;
 * `within`: a selector to look in instead of the topmost dialog ('body': the whole page, also behind a dialog).
 */
export function click(program, name, { prefix = false, within = null, ms } = {}) {
  return until(program, CLICK_BUTTON, [name, prefix, within], `no enabled button "${name}"`, ms)
}

/** Presses the button `name` (options as for `click`) if it is there and enabled now; answers whether it did. */
export function pressIfEnabled(program, name, { prefix = false, within = null } = {}) {
  return program.execute(CLICK_BUTTON, [name, prefix, within])
}

/**
 * Presses the button `name` (options as for `click`) until the page script `done` returns true. A press
 * the page refuses while it saves (SAVE_WAIT) is made again once that notice has gone, as a user would,
 * at most three times; a timeout says what the page shows.
 */
export function clickUntil(program, name, options, done, args, what, ms = 60_000) {
  return pressUntil({
    press: () => click(program, name, options),
    outcome: () =>
      waitInPage(
        program,
        `return (() => { ${done} })() === true ? 'done' : document.body.innerText.includes(arguments[arguments.length - 1]) ? '${REFUSED}' : null`,
        [...args, SAVE_WAIT],
        (state) => state !== null,
        what,
        ms,
      ),
    recover: () => untilSaveWaitGone(program),
    refused: (n) => `${what}: "${name}" was refused ${n} times while the page saved`,
  })
}

/** Waits until the page no longer asks for the change again (SAVE_WAIT has gone). */
export function untilSaveWaitGone(program) {
  return until(program, 'return !document.body.innerText.includes(arguments[0])', [SAVE_WAIT], 'the saving notice never went')
}

/**
 * The notices the page shows from now on, recorded as they appear (installed on the page on first use):
 * shown(text) waits until one holds `text` (`{ exact }`: is it) and resolves to it; seen() gives them all.
 */
export const noticesFrom = (program) => recordFrom((body, args) => program.execute(body, args), NOTICE, { install: true })

/** The texts the top bar's report line shows from now on, recorded as the notices are (`noticesFrom`). */
export const reportStatusFrom = (program) => recordFrom((body, args) => program.execute(body, args), REPORT_STATUS, { install: true })

export function fill(program, label, value) {
  return until(program, FILL, [label, value], `no field "${label}"`)
}

export function pageShows(program, text, ms) {
  return until(program, 'return document.body.innerText.includes(arguments[0])', [text], `the page never showed "${text}"`, ms)
}

// Waits on what the program itself says, for the cases that must not wait on a wall clock.

/**
 * Waits until the top bar says that the automatic copy holds every change (plainly or encrypted): no commit
 * is under way and no change waits for the autosave's pause.
 */
export function untilCopyStored(program, what = 'the automatic copy never held every change', ms = 30_000) {
  return until(program, COPY_STORED, [], `${what} (the top bar never said ${COPY_HOLDS_ALL.join(' or ')})`, ms)
}

/**
 * Waits until the workspace rests: the plan beside the project name is current and no calculation runs, and the
 * top bar says that the automatic copy holds every change. A calculated plan's own commit follows its calculation,
 * so the top bar alone may say "stored" while a calculation still runs.
 */
export function untilAtRest(program, what = 'the workspace never came to rest', ms = 60_000) {
  const script = `if (document.querySelector('.planner-pill')?.dataset.state !== 'ready') return false; ${COPY_STORED}`
  return until(program, script, [], what, ms)
}

/** Waits until `probe()` (a look at the disk or the display, made by the test) gives true; `what` names what never came. */
export async function untilTrue(probe, what, ms = 30_000) {
  const deadline = Date.now() + ms
  while (!(await probe())) {
    if (Date.now() > deadline) throw new Error(`${what} within ${ms} ms`)
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
}

// Page side: closes the topmost dialog (a panel a refused change or save left open) with its Cancel or Close, as a user does.
export const CLOSE_DIALOG = `
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  const button = dialog && [...dialog.querySelectorAll('button')].find((b) => ['Cancel', 'Close'].includes(b.textContent.trim()))
  button?.click()
  return true`

// Page side: the top bar's save state.
export const TOP_BAR_SAVE_STATE = READ_SAVE_STATE

/**
 * Once the copy holds every change, watches the top bar for `ms`: it must go on saying so throughout, as it
 * does while nothing changes (any change turns it to "updating" at once, for at least the copy's pause before
 * it is written). A window is needed only to show that something does not happen.
 */
export async function copyStaysStored(program, ms) {
  await untilCopyStored(program)
  const end = Date.now() + ms
  while (Date.now() < end) {
    const text = await program.execute(TOP_BAR_SAVE_STATE)
    if (!COPY_HOLDS_ALL.includes(text)) throw new Error(`the top bar said "${text}": the workspace changed`)
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
}
