// What the suites do on the program's page as a user would: press a button by its text, fill a
// field by its label, wait for a text, read the project heading. Controls are looked for in the
// topmost open dialog, as a user sees them, else in the page. A wait that runs out says what the
// page showed.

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

// What the page answers to an edit made while its automatic copy is being written: the edit is
// refused, not queued, and the user is asked to make it again.
export const SAVE_WAIT = 'Wait for saving to finish, then try the change again.'

/**
 * Presses the button `name` (options as for `click`) until the page script `done` returns true. A press
 * the page refuses while it saves (SAVE_WAIT) is made again once that notice has gone, as a user would,
 * at most three times; a timeout says what the page shows.
 */
export async function clickUntil(program, name, options, done, args, what, ms = 60_000) {
  for (let attempt = 1; ; attempt += 1) {
    await click(program, name, options)
    const outcome = await waitInPage(
      program,
      `return (() => { ${done} })() === true ? 'done' : document.body.innerText.includes(arguments[arguments.length - 1]) ? 'refused' : null`,
      [...args, SAVE_WAIT],
      (state) => state !== null,
      what,
      ms,
    )
    if (outcome === 'done') return
    if (attempt === 3) throw new Error(`${what}: "${name}" was refused ${attempt} times while the page saved`)
    await until(program, 'return !document.body.innerText.includes(arguments[0])', [SAVE_WAIT], 'the saving notice never went')
  }
}

export function fill(program, label, value) {
  return until(program, FILL, [label, value], `no field "${label}"`)
}

export function pageShows(program, text, ms) {
  return until(program, 'return document.body.innerText.includes(arguments[0])', [text], `the page never showed "${text}"`, ms)
}

// --- The automatic copy as the top bar tells it: untilCopyStored, copyStaysStored ---
// The save state in the top bar says "On this device" only once the automatic copy holds all the page
// shows; any change turns it to "updating" at once, for at least the copy's pause before it is written.

const TOP_BAR_SAVE_STATE = `return document.querySelector('.topbar .pill')?.textContent ?? null`

/** Waits until the top bar says the automatic copy holds the workspace as shown (`label`); a timeout says what it said. */
export function untilCopyStored(program, { label = 'On this device', ms = 30_000 } = {}) {
  return waitInPage(program, TOP_BAR_SAVE_STATE, [], (text) => text === label, `the top bar never said "${label}"`, ms)
}

/**
 * Once the copy is stored, watches the top bar for `ms`: it must say `label` throughout, as it does while
 * nothing changes. A window is needed only to show that something does not happen.
 */
export async function copyStaysStored(program, ms, { label = 'On this device' } = {}) {
  await untilCopyStored(program, { label })
  const end = Date.now() + ms
  while (Date.now() < end) {
    const text = await program.execute(TOP_BAR_SAVE_STATE)
    if (text !== label) throw new Error(`the top bar said "${text}" instead of "${label}": the workspace changed`)
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
}
