// The cloud copy and plan links on the real program, through the real native broker, against the fake
// cloud service: automatic sync switched on before a restart resumes by itself on the remembered sign-in,
// a save answered without a saved version is a failure, a save refused because another device saved first
// shows the conflict and keeps saving blocked without touching the local work until the cloud copy is
// loaded with one question, and a plan link is created, extended and revoked.
import { rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { EMAIL, openCloudPanel, PASSWORD, signIn } from '../support/cloudPanel.mjs'
import { startFakeCloud } from '../support/fakeCloud.mjs'
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { check, makeHome, storedOnDisk, withProgram } from '../harness.mjs'
import { click, fill, noticesFrom, pageShows, PROJECT_HEADING, until, untilCopyStored, TOP_BAR_SAVE_STATE } from '../page.mjs'

const DAY_MS = 86_400_000

// Signed in to the fake cloud with the panel left open.
async function signedIn(p, { remember = false } = {}) {
  await openCloudPanel(p)
  await signIn(p, { remember })
  await pageShows(p, `Signed in as ${EMAIL}`)
}

async function rename(p, name) {
  await click(p, 'Project Settings', { within: 'body' })
  await fill(p, 'Project name', name)
  await click(p, 'Save')
  await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === name, 10_000, 'the name was not taken')
  // The rename is committed before the cloud copy reads the workspace.
  await untilCopyStored(p)
}

// A new project named `name`, saved as version 1 of the personal cloud, with the panel left open.
async function savedToCloudOnce(p, name, { remember = false } = {}) {
  await click(p, 'Start a new project')
  await click(p, 'Cancel')
  await rename(p, name)
  await signedIn(p, { remember })
  await click(p, 'Connect personal cloud')
  await until(p, `return document.querySelector('[data-testid="cloud-version"]')?.innerText === 'Cloud version: 0'`, [], 'the empty cloud copy was not read', 30_000)
  await click(p, 'Save to cloud')
  await pageShows(p, 'Cloud copy saved: version 1.', 30_000)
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

// Page side: the top bar's sync indicator, as { status, text, title } (its few words and its full
// line), or null while sync is off.
const SYNC_LINE = `
  const line = document.querySelector('[data-testid="cloud-sync-indicator"]')
  return line ? { status: line.dataset.status, text: line.textContent.trim(), title: line.title } : null`

const SYNC_SWITCH_ENABLED = `
  return [...document.querySelectorAll('dialog[open] label')].some((l) => l.textContent.trim() === 'Automatic project sync' && l.querySelector('input')?.disabled === false)`

const accountButton = (p) => p.execute(`return document.querySelector('[data-testid="cloud-account-button"]')?.textContent.trim() ?? null`)

// The top bar's save state.
const SAVE_PILL = TOP_BAR_SAVE_STATE

const cloudHolds = (workspace, name) => workspace.document.data.workspace.projects.some((project) => project.name === name)

export const tests = [
  {
    name: 'sync switched on with a remembered sign-in resumes by itself after a restart: an edit reaches the cloud as a new version',
    timeoutMs: 300_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      const home = makeHome()
      try {
        cloud.addUser({ email: EMAIL, password: PASSWORD })
        await withProgram(
          binary,
          async (p) => {
            await savedToCloudOnce(p, 'Synced before the restart', { remember: true })
            // The switch is enabled once the save has recorded what the cloud now holds.
            await until(p, SYNC_SWITCH_ENABLED, [], 'the sync switch was not offered after the save')
            await fill(p, 'Automatic project sync', true)
            await p.waitFor(() => p.execute(SYNC_LINE), (v) => v?.status === 'synced', 30_000, 'sync was not on and synced')
            // The binding is what the next start resumes from: it has to be on disk before the quit.
            await p.waitFor(async () => storedOnDisk(p.dataDir, 'vessora.cloud-sync.v1'), (stored) => stored, 15_000, 'the sync binding never reached the disk')
          },
          { keyring: true, home, services: cloud.services },
        )
        check(cloud.workspaceOf(EMAIL).version === 1 && puts(cloud).length === 1, 'one version was saved before the quit')

        const before = cloud.requests.length
        await withProgram(
          binary,
          async (p) => {
            await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === 'Synced before the restart', 30_000, 'the planner did not come back with the project')
            // The cloud panel stays closed: the start's own check brings the sign-in and sync back.
            await p.waitFor(() => accountButton(p), (v) => v === EMAIL, 30_000, 'the top bar does not show the account signed in')
            const resumed = await p.waitFor(() => p.execute(SYNC_LINE), (v) => v?.status === 'synced', 60_000, 'sync did not resume by itself')
            check(resumed.text === 'Synced' && resumed.title === 'Projects are synced', `the top bar says sync is on: ${resumed.text} (${resumed.title})`)
            check((await p.execute(`return document.querySelectorAll('dialog[open]').length`)) === 0, 'no dialog was opened')

            const sent = cloud.requests.slice(before)
            const firstSync = sent.findIndex((r) => r.path?.startsWith('/workspace'))
            const checks = sent.slice(0, firstSync).filter((r) => r.method === 'GET' && r.path === '/session')
            check(firstSync > 0 && checks.length === 1, `one session check at start, before sync: ${sent.map((r) => `${r.method} ${r.path}`)}`)
            check(checks[0].cookie.includes('vz_cloud_access'), 'the check sent the sign-in restored from the keyring')
            check(cloud.workspaceOf(EMAIL).version === 1 && puts(cloud).length === 1, 'the unchanged project was not uploaded again')

            await rename(p, 'Edited after the restart')
            await p.waitFor(() => cloud.workspaceOf(EMAIL).version, (v) => v === 2, 60_000, 'the edit never reached the cloud')
            const upload = puts(cloud).at(-1)
            check(puts(cloud).length === 2 && upload.body.expectedVersion === 1 && upload.cookie.includes('vz_cloud_access'), 'one upload on top of version 1, signed in')
            check(cloudHolds(cloud.workspaceOf(EMAIL), 'Edited after the restart'), 'the new cloud version holds the edit')
            await p.waitFor(() => p.execute(SYNC_LINE), (v) => v?.status === 'synced', 30_000, 'the top bar does not show the upload synced')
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
    name: 'a save refused because another device saved first shows the conflict, keeps saving blocked and leaves the local work until the cloud copy is loaded',
    timeoutMs: 240_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      const home = makeHome()
      try {
        cloud.addUser({ email: EMAIL, password: PASSWORD })
        await withProgram(
          binary,
          async (p) => {
            await savedToCloudOnce(p, 'Saved to the cloud once')
            const first = cloud.workspaceOf(EMAIL)
            check(first.version === 1 && puts(cloud).length === 1 && puts(cloud)[0].body.expectedVersion === 0, `one save from version 0: ${JSON.stringify(puts(cloud).map((r) => r.body.expectedVersion))}`)
            check(cloudHolds(first, 'Saved to the cloud once'), 'the cloud copy holds the local project')
            check(first.document.data.personalAI.settings.apiKey === '', 'the cloud copy carries no key')

            await click(p, 'Close')
            await rename(p, 'Edited after the save')
            await openCloudPanel(p)
            await until(p, `return document.querySelector('[data-testid="cloud-version"]')?.innerText === 'Cloud version: 1'`, [], 'the cloud copy was not read again', 30_000)

            // A save the service answers 200 without saying which version it saved is a failure, not "saved".
            cloud.script('PUT', '/workspace', { status: 200, body: 'saved' })
            await click(p, 'Save to cloud')
            await pageShows(p, 'The cloud operation failed. Local data is preserved; there is no automatic retry.', 30_000)
            check(!(await cloudText(p)).includes('Cloud copy saved'), `no save is reported: ${await cloudText(p)}`)
            check((await p.execute(`return document.querySelector('[data-testid="cloud-version"]')?.innerText`)) === 'Cloud version: 1', 'the cloud copy is still version 1')
            check(cloud.workspaceOf(EMAIL).version === 1, 'the service saved nothing')

            const elsewhere = cloud.saveElsewhere(EMAIL)
            await click(p, 'Save to cloud')
            await pageShows(p, 'The cloud copy changed. Save a local JSON backup and load the cloud version before saving again.', 30_000)

            const refused = puts(cloud).at(-1)
            check(puts(cloud).length === 3 && refused.body.expectedVersion === 1, 'the third save asked for version 1')
            check((await p.execute(SAVE_BUTTON))?.disabled === true, 'Save to cloud stays disabled after the conflict')
            check((await cloudText(p)).includes('The cloud copy changed.'), 'the conflict is still shown')
            const held = cloud.workspaceOf(EMAIL)
            check(held.version === elsewhere && held.document === first.document, 'the other device’s version is what the cloud keeps')

            await click(p, 'Close')
            check((await p.execute(PROJECT_HEADING)) === 'Edited after the save', 'the local edit is kept')

            // The user chooses the cloud's copy: the panel's question, then the unsaved-changes question for the local
            // edit that is in no file, then the copy is open and the panel says sync is off.
            await openCloudPanel(p)
            await until(p, `return document.querySelector('[data-testid="cloud-version"]')?.innerText === 'Cloud version: ${elsewhere}'`, [], 'the cloud copy was not read again', 30_000)
            await click(p, 'Load cloud copy')
            await click(p, 'Replace local workspace')
            await pageShows(p, 'Open the cloud copy?')
            const openedSaid = await noticesFrom(p)
            await click(p, 'Do not save and open')
            await openedSaid.shown('Cloud copy opened. Your personal key stayed on this device. Automatic sync is off: switch it on to keep the cloud copy up to date.', { timeout: 30_000 })
            writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'cloud-copy-opened.png'), Buffer.from(await p.screenshot(), 'base64'))
            check(!(await p.execute(`return document.body.innerText`)).includes('Open the cloud copy?'), 'the unsaved-changes question was asked again after the download')
            check((await p.execute(`return document.querySelectorAll('dialog[open]').length`)) === 0, 'the opened workspace shows the planner')
            check((await p.execute(PROJECT_HEADING)) === 'Saved to the cloud once', 'the cloud copy replaced the local workspace')
            await openCloudPanel(p)
            await until(p, `return document.querySelector('[data-testid="cloud-version"]')?.innerText === 'Cloud version: ${elsewhere}'`, [], 'the cloud copy was not read again', 30_000)
            await p.waitFor(() => p.execute(SAVE_BUTTON), (v) => v?.disabled === false, 20_000, 'Save to cloud is not offered again once the cloud copy is open')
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
    name: 'a cloud version opened from the history is said to be on this device once its copy is written, with no further edit',
    timeoutMs: 240_000,
    run: async (binary) => {
      const cloud = await startFakeCloud()
      const home = makeHome()
      try {
        cloud.addUser({ email: EMAIL, password: PASSWORD })
        await withProgram(
          binary,
          async (p) => {
            await savedToCloudOnce(p, 'Kept as version 1')
            await click(p, 'Close')
            await rename(p, 'Edited after version 1')
            await openCloudPanel(p)
            await until(p, `return document.querySelector('[data-testid="cloud-version"]')?.innerText === 'Cloud version: 1'`, [], 'the cloud copy was not read again', 30_000)
            await click(p, 'Cloud version history')
            await click(p, 'Open locally')
            await click(p, 'Open version 1')
            await pageShows(p, 'Open the cloud copy?')
            await click(p, 'Do not save and open')
            await p.waitFor(() => p.execute(PROJECT_HEADING), (v) => v === 'Kept as version 1', 30_000, 'the cloud version did not replace the local workspace')
            await p.waitFor(
              () => p.executeAsync(READ_RECOVERY_COPY),
              (c) => c.status === 'ready' && c.envelope.includes('Kept as version 1') && !c.envelope.includes('Edited after version 1'),
              20_000,
              'the recovery copy does not hold the opened version',
            )
            // Nothing is edited from here on: the top bar must come to say so by itself.
            await p.waitFor(() => p.execute(SAVE_PILL), (v) => v === 'On this device', 20_000, 'the top bar still says that the automatic copy is being updated')
            writeFileSync(join(process.env.STOWRA_E2E_SHOTS ?? '/tmp', 'cloud-version-opened.png'), Buffer.from(await p.screenshot(), 'base64'))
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
            await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport unit.', 30_000)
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
            // A real click (a user gesture, not a script's): the web view's own clipboard takes the link from it.
            const copy = await p.request('POST', p.sessionPath('/element'), { using: 'xpath', value: "//button[normalize-space()='Copy link']" })
            await p.request('POST', p.sessionPath(`/element/${Object.values(copy)[0]}/click`), {})
            await pageShows(p, 'Link copied.', 10_000)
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
