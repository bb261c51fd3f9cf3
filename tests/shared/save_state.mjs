// The page's save state and its answer to a change made while it saves, as both drivers read them.

// The top bar's save state.
export const SAVE_STATE = '.topbar .pill'

// What the top bar says once the automatic copy holds every change and none waits for its pause, plainly
// or encrypted.
export const COPY_HOLDS_ALL = ['On this device', 'Encrypted automatic copy']

// Page side: the top bar's save state, null while there is none.
export const READ_SAVE_STATE = `return document.querySelector(${JSON.stringify(SAVE_STATE)})?.textContent ?? null`

// Page side: whether the top bar says the copy holds every change.
export const COPY_STORED = `return ${JSON.stringify(COPY_HOLDS_ALL)}.includes(document.querySelector(${JSON.stringify(SAVE_STATE)})?.textContent)`

// What the page answers to an edit made while its automatic copy is being written: the edit is
// refused, not queued, and the user is asked to make it again.
export const SAVE_WAIT = 'Wait for saving to finish, then try the change again.'

// What the page says of New project, asked for while a copy is being written: it runs once the copy is.
export const COMMAND_WAITS = 'Saving is in progress. “New project” will run as soon as it finishes.'

// What an outcome says of a press the page refused while it saved.
export const REFUSED = 'refused'

/**
 * Makes a change as a user does while the page may be saving: `press()` makes it, `outcome()` resolves to
 * REFUSED when the page refused it (SAVE_WAIT) and to anything else once it is done, which is handed back;
 * after a refusal `recover()` waits until the change can be made again (the notice gone, its panel closed).
 * At most `attempts` presses; then `refused(attempts)` is the error's message.
 */
export async function pressUntil({ press, outcome, recover, refused, attempts = 3 }) {
  for (let attempt = 1; ; attempt += 1) {
    await press()
    const result = await outcome()
    if (result !== REFUSED) return result
    if (attempt === attempts) throw new Error(refused(attempts))
    await recover()
  }
}
