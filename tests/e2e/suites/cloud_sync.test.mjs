// The cloud copy and plan links on the real program, through the real native broker, against the fake
// cloud service: a save refused because another device saved first shows the conflict and keeps saving
// blocked without touching the local work, and a plan link is created, extended and revoked.
import { rmSync } from 'node:fs'
import { EMAIL, openCloudPanel, PASSWORD, signIn } from '../support/cloudPanel.mjs'
import { startFakeCloud } from '../support/fakeCloud.mjs'
import { check, makeHome, sleep, withProgram } from '../harness.mjs'
import { click, fill, pageShows, PROJECT_HEADING, until } from '../page.mjs'

const DAY_MS = 86_400_000

// Signed in to the fake cloud with the panel left open.
async function signedIn(p) {
  await openCloudPanel(p)
  await signIn(p)
  await pageShows(p, `Signed in as ${EMAIL}`)
}

async function rename(p, name) {
  await click(p, 'Project Settings', { within: 'body' })
  await fill(p, 'Project name', name)
  await click(p, 'Save')
  await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === name, 10_000, 'the name was not taken')
  // The rename is committed before the cloud copy reads the workspace.
  await sleep(1_000)
}

// Page side: the cloud copies' "Save to cloud" button, as { disabled }, or null.
const SAVE_BUTTON = `
  const panel = document.querySelector('[data-testid="cloud-copies"]')
  const button = panel && [...panel.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Save to cloud')
  return button ? { disabled: button.disabled } : null`

const cloudText = (p) => p.execute(`return document.querySelector('[data-testid="cloud-copies"]')?.innerText ?? ''`)

// Page side: the plan links dialog's list, as [{ state, text }].
const LINKS = `return [...document.querySelectorAll('[data-testid="share-links"] li')].map((li) => ({ state: li.dataset.state, text: li.innerText }))`

const puts = (cloud) => cloud.requests.filter((r) => r.method === 'PUT' && r.path === '/workspace')

export const tests = [
  {
    name: 'a save refused because another device saved first shows the conflict, keeps saving blocked and leaves the local work',
    timeoutMs: 240_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      const home = makeHome()
      try {
        cloud.addUser({ email: EMAIL, password: PASSWORD })
        await withProgram(
          binary,
          async (p) => {
            await click(p, 'Start a new project')
            await click(p, 'Cancel')
            await rename(p, 'Saved to the cloud once')
            await signedIn(p)
            await click(p, 'Connect personal cloud')
            await until(p, `return document.querySelector('[data-testid="cloud-version"]')?.innerText === 'Cloud version: 0'`, [], 'the empty cloud copy was not read', 30_000)
            await click(p, 'Save to cloud')
            await pageShows(p, 'Cloud copy saved: version 1.', 30_000)
            const first = cloud.workspaceOf(EMAIL)
            check(first.version === 1 && puts(cloud).length === 1 && puts(cloud)[0].body.expectedVersion === 0, `one save from version 0: ${JSON.stringify(puts(cloud).map((r) => r.body.expectedVersion))}`)
            check(first.document.data.workspace.projects.some((project) => project.name === 'Saved to the cloud once'), 'the cloud copy holds the local project')
            check(first.document.data.personalAI.settings.apiKey === '', 'the cloud copy carries no key')

            await click(p, 'Close')
            await rename(p, 'Edited after the save')
            await openCloudPanel(p)
            await until(p, `return document.querySelector('[data-testid="cloud-version"]')?.innerText === 'Cloud version: 1'`, [], 'the cloud copy was not read again', 30_000)
            const elsewhere = cloud.saveElsewhere(EMAIL)
            await click(p, 'Save to cloud')
            await pageShows(p, 'The cloud copy changed. Save a local JSON backup and load the cloud version before saving again.', 30_000)

            const refused = puts(cloud).at(-1)
            check(puts(cloud).length === 2 && refused.body.expectedVersion === 1, 'the second save asked for version 1')
            check((await p.execute(SAVE_BUTTON))?.disabled === true, 'Save to cloud stays disabled after the conflict')
            check((await cloudText(p)).includes('The cloud copy changed.'), 'the conflict is still shown')
            const held = cloud.workspaceOf(EMAIL)
            check(held.version === elsewhere && held.document === first.document, 'the other device’s version is what the cloud keeps')

            await click(p, 'Close')
            check((await p.execute(PROJECT_HEADING)) === 'Edited after the save', 'the local edit is kept')
          },
          { home, services: cloud.services },
        )
      } finally {
        await cloud.stop()
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: 'a link to the current plan is created from the export menu, extended and revoked, and the service’s records follow',
    timeoutMs: 240_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      try {
        const user = cloud.addUser({ email: EMAIL, password: PASSWORD })
        cloud.createPersonalSpace(EMAIL)
        await withProgram(
          binary,
          async (p) => {
            await pageShows(p, 'Where shall we start loading?', 30_000)
            await click(p, 'Load demo data', { prefix: true, within: 'body' })
            await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport units.', 30_000)
            await signedIn(p)
            await click(p, 'Close')

            await click(p, 'Full mode', { within: 'body' })
            await click(p, 'Export', { within: 'body' })
            await click(p, 'Share by link', { prefix: true, within: 'body' })
            await pageShows(p, 'Plan links')
            await click(p, 'Create link')
            await pageShows(p, 'Link created. Copy it before closing this window.', 30_000)

            const [made] = cloud.sharesOf(EMAIL)
            check(cloud.sharesOf(EMAIL).length === 1, 'one link was made')
            const url = await p.execute(`return document.querySelector('[data-testid="share-url"]')?.value ?? ''`)
            check(url === `https://stowra.app/view/#${made.token}`, `the shown link is the one the service made: ${url}`)
            check(made.request.expectedActorId === user.id && made.request.snapshot.format === 'stowra-shared-plan', 'the link was made by the signed-in user from a plan snapshot')
            check(made.request.password === undefined && Math.abs(Date.parse(made.expiresAt) - Date.parse(made.createdAt) - 30 * DAY_MS) < 60_000, 'no password, valid for 30 days')
            await p.waitFor(() => p.execute(LINKS), (v) => v.length === 1 && v[0].state === 'active', 20_000, 'the new link is not listed as active')

            await fill(p, 'Validity, days', '90')
            await click(p, 'Extend')
            await pageShows(p, 'The link expiry was extended.', 30_000)
            const extended = cloud.sharesOf(EMAIL)[0]
            check(Math.abs(Date.parse(extended.expiresAt) - Date.now() - 90 * DAY_MS) < 120_000, `the link now runs 90 days: ${extended.expiresAt}`)

            await click(p, 'Revoke')
            await pageShows(p, 'Revoke the link? All recipients will lose access to this snapshot.')
            await p.execute(`document.querySelector('[data-testid="share-revoke-confirm"]').click()`)
            await pageShows(p, 'Link revoked.', 30_000)
            const listed = await p.waitFor(() => p.execute(LINKS), (v) => v.length === 1 && v[0].state === 'revoked', 20_000, 'the list does not show the link revoked')
            check(listed[0].text.includes('Revoked') && !listed[0].text.includes('Extend'), 'a revoked link offers no extension')
            const revoked = cloud.sharesOf(EMAIL)[0]
            check(typeof revoked.revokedAt === 'string' && cloud.sharesOf(EMAIL).length === 1, 'the service revoked the one link')
            const deletes = cloud.requests.filter((r) => r.method === 'DELETE' && r.path === `/share/${made.id}`)
            check(deletes.length === 1 && deletes[0].body.expectedActorId === user.id, 'one revocation, by the signed-in user')
          },
          { services: cloud.services },
        )
      } finally {
        await cloud.stop()
      }
    },
  },
]
