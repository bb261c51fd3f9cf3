// The cloud account on the real program, through the real native broker, against the fake cloud
// service: a remembered sign-in comes back from the keyring after a restart, and a service that
// cannot be reached is said so plainly while the local work stays as it was.
import { rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { startFakeCloud } from '../support/fakeCloud.mjs'
import { check, makeHome, withProgram } from '../harness.mjs'
import { click, fill, pageShows, PROJECT_HEADING } from '../page.mjs'

const EMAIL = 'planner@example.com'
const PASSWORD = 'correct horse battery staple'

async function openPlanner(p) {
  await click(p, 'Start a new project')
  await click(p, 'Cancel')
}

async function openCloudPanel(p) {
  await p.waitFor(() => p.execute(`const b = document.querySelector('[data-testid="cloud-account-button"]'); if (!b) return false; b.click(); return true`), (v) => v, 20_000, 'no account button')
  await pageShows(p, 'Cloud')
}

async function signIn(p, { remember }) {
  await fill(p, 'Email', EMAIL)
  await fill(p, 'Password', PASSWORD)
  if (remember) await fill(p, 'Remember the sign-in on this computer', true)
  await click(p, 'Sign in')
}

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
            // Without a sync binding the start sends nothing; opening the panel checks the account.
            await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v !== null, 30_000, 'the planner did not come back')
            check(cloud.requests.length === before, 'nothing reached the service before the panel opened')
            await openCloudPanel(p)
            await pageShows(p, `Signed in as ${EMAIL}`)
            const session = cloud.requests.slice(before).find((r) => r.path === '/session' && r.method === 'GET')
            check(session?.cookie.includes('vz_cloud_access'), 'the restored sign-in sent its cookie')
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
]
