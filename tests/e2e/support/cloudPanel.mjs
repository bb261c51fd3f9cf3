// The cloud panel as the suites reach it: opened from the top bar's account button, signed in to the
// fake cloud's test account.
import { click, fill, pageShows } from '../page.mjs'

export const EMAIL = 'planner@example.com'
export const PASSWORD = 'correct horse battery staple'

export async function openCloudPanel(p) {
  await p.waitFor(() => p.execute(`const b = document.querySelector('[data-testid="cloud-account-button"]'); if (!b) return false; b.click(); return true`), (v) => v, 20_000, 'no account button')
  await pageShows(p, 'Cloud')
}

/** Fills in and sends the sign-in form; `remember` ticks "Remember the sign-in on this computer". */
export async function signIn(p, { remember = false } = {}) {
  await fill(p, 'Email', EMAIL)
  await fill(p, 'Password', PASSWORD)
  if (remember) await fill(p, 'Remember the sign-in on this computer', true)
  await click(p, 'Sign in')
}
