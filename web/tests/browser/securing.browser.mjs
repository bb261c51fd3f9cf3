// The securing cases and unit codes panels of the real checks tab and the plan card's unit scanner, on the
// demo project over the scripted host: a case is saved through the planner and listed, an operator minimum
// of 0 is refused, an open editor turns stale when the project changes underneath it, an SSCC bound twice is
// warned and does not select a unit, and once it is bound to one unit the scanner selects that unit; a
// planner link selects its unit only for the layout version shown.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { storedWorkspace as committedWorkspace } from './host_waits.mjs'
import { copyCaughtUp } from './saving.mjs'
import { noticesFrom } from './notices.mjs'

const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))
const SSCC = '106141411234567897'

async function demoChecks(page) {
  await page.setViewportSize({ width: 1280, height: 820 })
  await page.getByRole('heading', { name: 'Where shall we start loading?' }).waitFor()
  await page.getByRole('button', { name: /Load demo data/ }).click()
  // The plan card's scanner turns on with a current plan. On a loaded machine the demo's own calculation
  // may not come through (the planner suite tests it); the plan is then calculated with the button.
  const planned = page.locator('button:enabled', { hasText: 'Scan code' })
  if (!(await planned.waitFor({ timeout: 20_000 }).then(() => true, () => false))) {
    await page.getByRole('button', { name: 'Calculate loading' }).first().click()
    await planned.waitFor({ timeout: 30_000 })
  }
  await page.getByRole('button', { name: 'Full mode' }).click()
  await page.getByRole('tab', { name: 'Verification' }).click()
  await page.locator('button:enabled', { hasText: 'Add securing case' }).waitFor()
  await page.locator('button:enabled', { hasText: 'Assign an external code' }).waitFor()
}

// The active project, its layout history and its plan as the last recovery copy holds them.
async function storedWorkspace(host) {
  const workspace = await committedWorkspace(host)
  const id = workspace.activeId ?? workspace.projects[0].id
  return { id, project: workspace.projects.find((p) => p.id === id), history: workspace.histories[id], plan: workspace.plans[id] }
}

// The commit count once the automatic copy has caught up: on a loaded machine the demo's own copy can
// still be on its way when a case's commit is to be counted.
async function settledCommits(page, host) {
  await copyCaughtUp(page)
  return host.callCount('recovery_commit')
}

async function assignCode(page, code) {
  await page.getByRole('button', { name: 'Assign an external code' }).click()
  const dialog = page.getByRole('dialog', { name: 'Assign an external code' })
  await dialog.getByRole('textbox', { name: 'External code' }).fill(code)
  return dialog
}

async function scan(page, code) {
  await page.getByRole('button', { name: 'Scan code' }).click()
  const scanner = page.getByRole('dialog', { name: 'Scan a unit code' })
  await scanner.getByRole('textbox', { name: 'Code on the label' }).fill(code)
  await scanner.getByRole('textbox', { name: 'Code on the label' }).press('Enter')
  return scanner
}

export default [
  {
    name: 'the checks tab saves a case through the planner, refuses a minimum of 0 and makes an open editor stale on undo',
    timeout: 60_000,
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await demoChecks(page)
      const panel = page.locator('details', { hasText: 'Securing reference calculation' })
      await panel.getByText('No securing cases have been saved yet.').waitFor()
      await panel.getByRole('button', { name: 'Add securing case' }).click()
      const dialog = page.getByRole('dialog', { name: 'Securing case data' })
      await dialog.getByRole('textbox', { name: 'Case name' }).fill('Front box')
      const minimum = dialog.getByRole('spinbutton', { name: "Operator's minimum strap count" })
      await minimum.fill('0')
      const before = await settledCommits(page, host)
      await dialog.getByRole('button', { name: 'Save' }).click()
      assert.equal(await dialog.getByRole('alert').innerText(), 'Check the case fields: leave unknown values blank.')
      await minimum.fill('2')
      await dialog.getByRole('button', { name: 'Check measurements against the current plan' }).click()
      await dialog.getByText('The case has been checked against the selected layout; save the changes.').waitFor()
      await page.screenshot({ path: '/tmp/stowra-securing-editor.png' })
      const notices = await noticesFrom(page)
      await dialog.getByRole('button', { name: 'Save' }).click()
      await dialog.waitFor({ state: 'detached' })
      await notices.shown('Securing reference calculation cases updated')
      assert.equal(await host.callCount('recovery_commit'), before + 1)
      await panel.getByText('Insufficient data to verify').waitFor()
      assert.match(await panel.innerText(), / · #\d+ · Vehicle 1/)
      await panel.scrollIntoViewIfNeeded()
      await page.screenshot({ path: '/tmp/stowra-securing-panel.png' })

      await panel.getByRole('button', { name: 'Edit Front box' }).click()
      await dialog.getByRole('heading', { name: 'Securing case data' }).first().waitFor()
      assert.equal(await dialog.getByRole('button', { name: 'Save' }).isEnabled(), true)
      await host.emit('desktop:menu', { action: 'undo' })
      await dialog.getByText('The plan has changed. Open the case again.').waitFor()
      assert.equal(await dialog.getByRole('textbox', { name: 'Case name' }).isDisabled(), true)
      assert.equal(await dialog.getByRole('button', { name: 'Save' }).isDisabled(), true)
      await dialog.getByRole('button', { name: 'Cancel' }).click()
      await panel.getByText('No securing cases have been saved yet.').waitFor()
    },
  },
  {
    name: 'an SSCC bound twice is warned and not chosen by the scanner; bound once, the scanner selects its unit',
    timeout: 60_000,
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    run: async ({ page }) => {
      await demoChecks(page)
      // The button is disabled while the demo's own copy is written; a click as it turns disabled is lost.
      await copyCaughtUp(page)
      const panel = page.locator('details', { hasText: 'External unit codes' })
      let dialog = await assignCode(page, `(00)${SSCC}`)
      await dialog.getByText(`To be saved: SSCC — ${SSCC}`).waitFor()
      const notices = await noticesFrom(page)
      await dialog.getByRole('button', { name: 'Assign code' }).click()
      await dialog.waitFor({ state: 'detached' })
      await notices.shown('External unit codes updated')

      dialog = await assignCode(page, SSCC)
      await dialog.getByText(/^This code is already assigned to other units: .+:\d+\. Scanning it will be ambiguous\.$/).waitFor()
      await page.screenshot({ path: '/tmp/stowra-unit-code-duplicate.png' })
      await dialog.getByRole('button', { name: 'Assign code' }).click()
      await dialog.waitFor({ state: 'detached' })
      const ambiguous = panel.getByText('This code is assigned to multiple units. Scanning will not choose one automatically.')
      await ambiguous.first().waitFor()
      assert.equal(await ambiguous.count(), 2)
      await panel.scrollIntoViewIfNeeded()
      await page.screenshot({ path: '/tmp/stowra-unit-codes-panel.png' })

      let scanner = await scan(page, SSCC)
      await scanner.getByText('This code refers to multiple units. Select the unit manually and check its label.').waitFor()
      await page.screenshot({ path: '/tmp/stowra-scan-ambiguous.png' })
      await scanner.getByRole('button', { name: 'Close', exact: true }).last().click()
      await scanner.waitFor({ state: 'detached' })

      // The first binding stays: its unit is the one the scanner must find.
      const bound = (await panel.locator('.securing-item strong').first().innerText()).trim()
      const second = (await panel.locator('.securing-item strong').nth(1).innerText()).trim()
      await panel.getByRole('button', { name: `Remove the code for unit ${second}` }).click()
      await ambiguous.first().waitFor({ state: 'detached' })

      scanner = await scan(page, SSCC)
      await scanner.waitFor({ state: 'detached' })
      const [row, instance] = bound.split(' · ')
      const bar = page.getByRole('region', { name: row })
      await bar.getByText(`Space ${instance.slice(1)} ·`, { exact: false }).waitFor()
      assert.match(await bar.innerText(), new RegExp(`SSCC:\\s*${SSCC}`))
      await page.screenshot({ path: '/tmp/stowra-scan-selected.png' })
    },
  },
  {
    name: 'a planner link of the shown layout version selects its unit; a link of an earlier version is refused',
    timeout: 60_000,
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await demoChecks(page)
      const { id, project, history, plan } = await storedWorkspace(host)
      const unit = plan.placements.find((p) => p.step === 3)
      const earlier = history.entries.find((e) => e.id !== history.currentId)
      assert.ok(earlier, 'the demo has one layout version before its plan')
      const origin = new URL(page.url()).origin
      const link = (rev) => `${origin}/app/?load=${encodeURIComponent(id)}&rev=${encodeURIComponent(rev)}&unit=${encodeURIComponent(unit.unitId)}`

      const scanner = await scan(page, link(earlier.id))
      await scanner.getByText('This QR code does not belong to the displayed project version. Select the correct project and flight.').waitFor()
      await scanner.getByRole('textbox', { name: 'Code on the label' }).fill(link(history.currentId))
      await scanner.getByRole('textbox', { name: 'Code on the label' }).press('Enter')
      await scanner.waitFor({ state: 'detached' })
      const bar = page.getByRole('region', { name: project.cargo.find((r) => r.id === unit.cargoId).name })
      await bar.getByText(`Space ${unit.instance} · step 3 ·`, { exact: false }).waitFor()
    },
  },
]
