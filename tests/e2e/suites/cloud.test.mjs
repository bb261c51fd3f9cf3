// The cloud account on the real program, through the real native broker, against the fake cloud
// service: a remembered sign-in comes back from the keyring at the next start, with no panel opened, and a service that
// cannot be reached is said so plainly while the local work stays as it was.
import { rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { EMAIL, openCloudPanel, PASSWORD, signIn } from '../support/cloudPanel.mjs'
import { startFakeCloud } from '../support/fakeCloud.mjs'
import { check, makeHome, withProgram } from '../harness.mjs'
import { click, fill, pageShows, PROJECT_HEADING, until } from '../page.mjs'

async function openPlanner(p) {
  await click(p, 'Start a new project')
  await click(p, 'Cancel')
}

// Page side: the dialog's button counting down ("Try again in N sec."), as { seconds, disabled }, or null.
const WAITING_BUTTON = `
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  const button = dialog && [...dialog.querySelectorAll('button')].find((b) => /^Try again in \\d+ sec\\.$/.test(b.textContent.trim()))
  return button ? { seconds: Number(button.textContent.match(/\\d+/)[0]), disabled: button.disabled } : null`

const HAS_BUTTON = `
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  return [...dialog.querySelectorAll('button')].some((b) => b.textContent.trim() === arguments[0])`

const accountButton = (p) => p.execute(`return document.querySelector('[data-testid="cloud-account-button"]')?.textContent.trim() ?? null`)

const ENABLED_BUTTON = `
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  return [...dialog.querySelectorAll('button')].some((b) => b.textContent.trim() === arguments[0] && !b.disabled)`

export const tests = [
  {
    name: 'a sign-in remembered on this computer is restored from the keyring after a restart',
    timeoutMs: 240_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      const home = makeHome()
      try {
        cloud.addUser({ email: EMAIL, password: PASSWORD })
        await withProgram(
          binary,
          async (p) => {
            await openPlanner(p)
            await openCloudPanel(p)
            await signIn(p, { remember: true })
            await pageShows(p, `Signed in as ${EMAIL}`)
            const html = await p.execute('return document.documentElement.outerHTML')
            check(!html.includes(PASSWORD), 'the page keeps no password text')
            const shot = await p.screenshot()
            writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'cloud-panel-signed-in.png'), Buffer.from(shot, 'base64'))
          },
          { keyring: true, home, services: cloud.services },
        )
        const before = cloud.requests.length
        await withProgram(
          binary,
          async (p) => {
            // The start checks the account by itself: the top bar shows the sign-in with no panel opened.
            await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v !== null, 30_000, 'the planner did not come back')
            await p.waitFor(() => accountButton(p), (v) => v === EMAIL, 30_000, 'the top bar does not show the restored sign-in')
            check((await p.execute(`return document.querySelectorAll('dialog[open]').length`)) === 0, 'no dialog was opened')
            const session = cloud.requests.slice(before).find((r) => r.path === '/session' && r.method === 'GET')
            check(session?.cookie.includes('vz_cloud_access'), 'the restored sign-in sent its cookie')
            await openCloudPanel(p)
            await pageShows(p, `Signed in as ${EMAIL}`)
          },
          { keyring: true, home, services: cloud.services },
        )
      } finally {
        await cloud.stop()
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: 'with no service reachable, sign-in says so and the local work is untouched',
    timeoutMs: 180_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      try {
        cloud.unreachable = true
        await withProgram(
          binary,
          async (p) => {
            await openPlanner(p)
            const heading = await p.execute(PROJECT_HEADING)
            await openCloudPanel(p)
            await signIn(p, { remember: false })
            await pageShows(p, 'Cloud could not be reached. Check your network connection. Local work and files are not affected.', 60_000)
            const shot = await p.screenshot()
            writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'cloud-panel-unreachable.png'), Buffer.from(shot, 'base64'))
            await click(p, 'Close')
            check((await p.execute(PROJECT_HEADING)) === heading, 'the project is still the one the user made')
          },
          { services: cloud.services },
        )
      } finally {
        await cloud.stop()
      }
    },
  },
  {
    name: 'a 429 without a retry time blocks signing in for 60 seconds with a countdown',
    timeoutMs: 120_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      try {
        cloud.addUser({ email: EMAIL, password: PASSWORD })
        cloud.script('POST', '/session', { status: 429, body: { code: 'rate_limited' } })
        await withProgram(
          binary,
          async (p) => {
            await openPlanner(p)
            await openCloudPanel(p)
            await signIn(p, { remember: false })
            await pageShows(p, 'The daily cloud limit has been reached.')
            const waiting = await p.waitFor(() => p.execute(WAITING_BUTTON), (v) => v !== null, 10_000, 'no waiting button')
            check(waiting.disabled && waiting.seconds >= 55 && waiting.seconds <= 60, `the button waits about 60 s, disabled: ${JSON.stringify(waiting)}`)
            await p.waitFor(() => p.execute(WAITING_BUTTON), (v) => v !== null && v.seconds < waiting.seconds, 5_000, 'the countdown did not move')
            check(cloud.requests.filter((r) => r.method === 'POST' && r.path === '/session').length === 1, 'one sign-in reached the service')
          },
          { services: cloud.services },
        )
      } finally {
        await cloud.stop()
      }
    },
  },
  {
    name: 'a sign-in accepted but not confirmed offers Refresh status, which does not sign in to another account',
    timeoutMs: 120_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      try {
        const user = cloud.addUser({ email: EMAIL, password: PASSWORD })
        cloud.script('POST', '/session', { status: 503, body: { code: 'auth_session_pending', expectedUserId: user.id } })
        await withProgram(
          binary,
          async (p) => {
            await openPlanner(p)
            await openCloudPanel(p)
            await signIn(p, { remember: false })
            await pageShows(p, 'Select Refresh status instead of submitting the form again.')
            check(!(await p.execute(HAS_BUTTON, ['Sign in'])), 'the form offers no second submit')
            await click(p, 'Refresh status')
            await pageShows(p, 'A different account is open in this browser.')
            check(!(await p.execute('return document.body.innerText')).includes('Signed in as'), 'nobody is signed in')
          },
          { services: cloud.services },
        )
      } finally {
        await cloud.stop()
      }
    },
  },
  {
    name: 'an authenticator is connected with its QR code and a six-digit code',
    timeoutMs: 120_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      try {
        cloud.addUser({ email: EMAIL, password: PASSWORD })
        await withProgram(
          binary,
          async (p) => {
            await openPlanner(p)
            await openCloudPanel(p)
            await signIn(p, { remember: false })
            await pageShows(p, `Signed in as ${EMAIL}`)
            await click(p, 'Connect authenticator')
            await pageShows(p, 'Scan the QR code with your authenticator app')
            const qr = await p.execute(`return document.querySelector('dialog[open] img')?.getAttribute('src') ?? ''`)
            check(qr.startsWith('data:image/png;base64,'), 'the QR code is drawn')
            // The QR code may show a moment before the enrolment's request has ended and the code field takes input.
            await until(p, `return [...document.querySelectorAll('dialog[open] input[autocomplete="one-time-code"]')].some((i) => !i.disabled)`, [], 'the code field never took input')
            await fill(p, 'Code from the authenticator app', '12ab34')
            check(!(await p.execute(ENABLED_BUTTON, ['Verify code'])), 'four digits do not enable Verify code')
            // The fill ends with Return, which sends a complete code as "Verify code" does.
            await fill(p, 'Code from the authenticator app', '123456')
            await pageShows(p, 'Two-factor protection is enabled.')
            const sent = cloud.requests.filter((r) => r.path?.startsWith('/mfa/'))
            check(sent.map((r) => r.path).join() === '/mfa/enroll,/mfa/verify', `enrol then verify: ${sent.map((r) => r.path)}`)
            check(sent.every((r) => r.body.expectedUserId === cloud.state.users.get(EMAIL).id), 'each carries the signed-in user')
            check(sent[1].body.code === '123456', 'only the digits were sent')
          },
          { services: cloud.services },
        )
      } finally {
        await cloud.stop()
      }
    },
  },
  {
    name: 'without a network the sign-in can be forgotten here, but not ended on the server',
    timeoutMs: 120_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      try {
        cloud.addUser({ email: EMAIL, password: PASSWORD })
        await withProgram(
          binary,
          async (p) => {
            await openPlanner(p)
            await openCloudPanel(p)
            await signIn(p, { remember: false })
            await pageShows(p, `Signed in as ${EMAIL}`)
            cloud.unreachable = true
            await click(p, 'Sign out…')
            await click(p, 'Sign out on the server')
            await pageShows(p, 'Could not sign out. Check your connection and try again.', 60_000)
            const tried = cloud.requests.length
            await click(p, 'Forget the sign-in here')
            await p.waitFor(() => p.execute(HAS_BUTTON, ['Sign in']), (v) => v === true, 30_000, 'the panel did not offer signing in again')
            check(cloud.requests.slice(tried).every((r) => r.method !== 'DELETE'), 'forgetting the sign-in sent nothing to the server')
            check(cloud.requests.every((r) => r.method !== 'DELETE' || r.dropped), 'no sign-out ever reached the server')
          },
          { services: cloud.services },
        )
      } finally {
        await cloud.stop()
      }
    },
  },
]
