// The cloud panel as the suites reach it: opened from the top bar's account button, signed in to the
// fake cloud's test account.
import { click, fill, until } from '../page.mjs'

export const EMAIL = 'planner@example.com'
export const PASSWORD = 'correct horse battery staple'

// Page side: whether an open dialog's title is arguments[0]. The panel's name is also the word its status
// and buttons begin with, so the wait names the dialog itself.
export const OPEN_DIALOG_TITLED = `return [...document.querySelectorAll('dialog[open] .dialog__title')].some((title) => title.textContent === arguments[0])`

export async function openCloudPanel(p) {
  await p.waitFor(() => p.execute(`const b = document.querySelector('[data-testid="cloud-account-button"]'); if (!b) return false; b.click(); return true`), (v) => v, 20_000, 'no account button')
  await until(p, OPEN_DIALOG_TITLED, ['Cloud'], 'the cloud panel never opened')
}

/** Fills in and sends the sign-in form; `remember` ticks "Remember the sign-in on this computer". */
export async function signIn(p, { remember = false } = {}) {
  await fill(p, 'Email', EMAIL)
  await fill(p, 'Password', PASSWORD)
  if (remember) await fill(p, 'Remember the sign-in on this computer', true)
  // The form keeps what was typed while the account's status is checked, but a check that ends on another
  // account than it began with (the start-up's, answering while the fields were filled) starts the form
  // over, empty: what it lost is typed again, as a user would, and Sign in pressed once it can be.
  await p.waitFor(
    async () => {
      if (await p.execute(FIELD_EMPTY, ['Email'])) await fill(p, 'Email', EMAIL)
      if (await p.execute(FIELD_EMPTY, ['Password'])) await fill(p, 'Password', PASSWORD)
      return p.execute(SIGN_IN_ENABLED)
    },
    (enabled) => enabled === true,
    60_000,
    'the sign-in form never took the email and the password',
  )
  await click(p, 'Sign in')
}

// Page side: whether the sign-in form shows its field labelled arguments[0] empty.
const FIELD_EMPTY = `const field = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[0])?.control
  return field !== undefined && field !== null && field.value === ''`
// Page side: whether the form's Sign in can be pressed.
const SIGN_IN_ENABLED = `return [...document.querySelectorAll('dialog[open] button')].some((b) => b.textContent.trim() === 'Sign in' && !b.disabled)`
