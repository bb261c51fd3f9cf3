// The planner page on a scripted host: the first run's start screen, the demo project calculated at once.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { clickUntil, copyCaughtUp } from './saving.mjs'
import { noticesFrom } from './notices.mjs'
import { boxesSettled, planCardDrawn } from './page_frames.mjs'

// Successive commits of the recovery copy, each answered with the next revision.
const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))

const tests = [
  {
    name: 'the first run offers the start screen, the demo project calculates at once, and a placed unit\'s position dialog and the unit scanner open over it and close again',
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    run: async ({ page }) => {
      await page.getByRole('heading', { name: 'Where shall we start loading?' }).waitFor()
      await page.screenshot({ path: '/tmp/stowra-start-screen.png' })
      await page.getByRole('button', { name: /Load demo data/ }).click()
      await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
      await page.screenshot({ path: '/tmp/stowra-demo-simple.png' })
      assert.equal(await page.getByTestId('start-screen').count(), 0)
      // The full mode builds the whole planner, for long on a loaded machine: the click does not wait for the
      // page to answer it, and the next step waits on what the page then shows.
      await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
      await page.getByText('EVERY CENTIMETER COUNTS').waitFor()
      await page.screenshot({ path: '/tmp/stowra-demo-full.png' })

      // On the same page, a placed unit's position dialog and the unit scanner open over the plan and close again.
      await page.getByRole('group', { name: 'Display mode' }).getByRole('button', { name: 'From above' }).click()
      const unit = page.getByRole('combobox', { name: 'Select a placed unit' })
      await unit.selectOption({ index: 1 })
      await page.getByRole('button', { name: 'Position', exact: true }).click()
      const position = page.getByRole('dialog', { name: 'Cargo location' })
      await position.waitFor()
      // A unit moved far beyond the far wall is refused, and the dialog stays open with the reason.
      await position.getByRole('spinbutton', { name: 'X' }).fill('99999')
      await position.getByRole('button', { name: 'Check and apply' }).click()
      await position.getByRole('alert').waitFor()
      await position.getByRole('button', { name: 'Cancel' }).click()
      await position.waitFor({ state: 'detached' })
      await page.getByRole('button', { name: 'Scan code' }).click()
      const scanner = page.getByRole('dialog', { name: 'Scan a unit code' })
      await scanner.waitFor()
      await page.keyboard.press('Escape')
      await scanner.waitFor({ state: 'detached' })
    },
  },
]

tests.push({
  name: 'a language switch re-renders the visible texts',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  run: async ({ page }) => {
    await page.getByRole('heading', { name: 'Where shall we start loading?' }).waitFor()
    await page.getByRole('combobox', { name: 'Interface language' }).selectOption('de')
    await page.getByRole('heading', { name: 'Womit beginnen wir die Beladung?' }).waitFor()
    const text = await page.locator('body').innerText()
    for (const english of ['Where shall we start loading?', 'Start a new project', 'Load demo data', 'Cargo catalog', 'My Projects']) {
      assert.ok(!text.includes(english), `"${english}" is still shown in German`)
    }
  },
})

tests.push({
  name: 'the frame navigates to the project list, duplicates a project, and shows the help page and the settings',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  run: async ({ page }) => {
    await page.getByRole('button', { name: /Load demo data/ }).click()
    await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: /My Projects/ }).click()
    await page.getByRole('heading', { name: 'My Projects' }).waitFor()
    // The page shown is kept with the workspace: its copy is written after the pause, and meanwhile the
    // project buttons are disabled. A click begun while the button was enabled would land on it disabled
    // and do nothing, so the click waits until the copy holds the change.
    await copyCaughtUp(page)
    const notices = await noticesFrom(page)
    await clickUntil(page, page.getByRole('button', { name: /^Duplicate project/ }).first(), page.getByText('Training example: 30 boxes in a van — копия'))
    await notices.shown('Project copy created')
    await page.screenshot({ path: '/tmp/stowra-projects.png' })
    await page.getByRole('button', { name: 'How to work' }).click()
    await page.getByRole('heading', { name: 'Every cargo has its place' }).waitFor()
    await page.screenshot({ path: '/tmp/stowra-help.png' })
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: /Planner/ }).click()
    await page.getByRole('button', { name: 'Project Settings' }).click()
    await page.getByRole('dialog').waitFor()
    await page.screenshot({ path: '/tmp/stowra-settings.png' })
    await page.keyboard.press('Escape')
    assert.equal(await page.getByRole('dialog').count(), 0)
    await page.getByRole('button', { name: /^\d+\.\d+/ }).click()
    const about = page.getByRole('dialog', { name: /^Stowra / })
    await about.waitFor()
    await page.screenshot({ path: '/tmp/stowra-about.png' })
  },
})

tests.push({
  name: 'history restore and Ctrl+Z on the real page, and an optimisation review kept or applied',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  timeout: 60_000,
  run: async ({ page }) => {
    await page.getByRole('button', { name: /Load demo data/ }).click()
    await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
    await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
    await page.getByRole('button', { name: 'Load history · v2' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByRole('img', { name: 'Cargo height in preview' }).waitFor()
    // The support base button says what it does to the version it is offered for.
    assert.equal(
      await dialog.getByRole('button', { name: 'Make supporting' }).getAttribute('title'),
      'Mark version 2 as the support base, to find it quickly in the history. The current plan does not change.',
    )
    await dialog.getByRole('button', { name: /^Version 1 ·/ }).click()
    await dialog.getByText('This is the state of source data without a calculated plan.').waitFor()
    const notices = await noticesFrom(page)
    await dialog.getByRole('button', { name: 'Restore version' }).click()
    await notices.shown('Version restored. The previous state has been saved to history.')
    await page.getByRole('button', { name: 'Load history · v3' }).waitFor()
    assert.equal(await page.getByText('Plan calculated', { exact: true }).count(), 0, 'version 1 holds no plan')
    await page.locator('body').click({ position: { x: 700, y: 110 } })
    await page.keyboard.press('Control+z')
    await page.locator('.planner-pill[data-state="ready"]').waitFor()

    await page.getByRole('button', { name: 'Improve layout' }).click()
    const review = page.getByRole('dialog')
    await review.waitFor({ timeout: 30_000 })
    const apply = review.getByRole('button', { name: 'Apply improvement' })
    const keep = review.getByRole('button', { name: 'Keep current' })
    await apply.or(keep).first().waitFor({ timeout: 30_000 })
    // A proposal is shown with the layout it would give.
    if ((await apply.count()) > 0) await review.getByRole('combobox', { name: 'Container in preview' }).waitFor()
    await page.screenshot({ path: '/tmp/stowra-review.png' })
    await keep.click()
    assert.equal(await page.getByRole('dialog').count(), 0)

    await page.getByRole('button', { name: 'Export', exact: true }).click()
    await page.getByRole('menuitem', { name: /Logo and company details in PDFs/ }).or(page.getByRole('button', { name: /Logo and company details in PDFs/ })).first().click()
    await page.getByRole('dialog', { name: 'Company profile' }).waitFor()
    await page.screenshot({ path: '/tmp/stowra-company.png' })
    await page.keyboard.press('Escape')
    assert.equal(await page.getByRole('dialog').count(), 0)
  },
})


tests.push({
  name: 'a dialog opens with the focus on its first field, so typing at once is not lost',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  run: async ({ page }) => {
    await page.getByRole('button', { name: /Start a new project/ }).click()
    const form = page.getByRole('dialog')
    await form.waitFor()
    await page.keyboard.type('Crate A')
    const focused = await page.evaluate(() => ({ tag: document.activeElement?.tagName, value: document.activeElement?.value }))
    assert.deepEqual(focused, { tag: 'INPUT', value: 'Crate A' })
  },
})

tests.push({
  name: 'a calculation during the playback stops it and shows every loading step',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  run: async ({ page }) => {
    await page.getByRole('button', { name: /Load demo data/ }).click()
    await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
    const order = page.getByRole('region', { name: 'Loading order' })
    await order.getByRole('button', { name: 'Replay loading' }).click()
    await order.getByRole('button', { name: 'Pause loading' }).waitFor()
    assert.notEqual(await order.getByRole('slider', { name: 'Loading step' }).inputValue(), '30')
    const notices = await noticesFrom(page)
    await page.getByRole('button', { name: 'Recalculate' }).click()
    await notices.shown('All 30 places placed', { timeout: 30_000 })
    await order.getByRole('button', { name: 'Replay loading' }).waitFor()
    await order.getByText('30 / 30 places').waitFor()
    assert.equal(await order.getByRole('button', { name: 'All', exact: true }).getAttribute('aria-pressed'), 'true')
    assert.equal(await order.getByRole('slider', { name: 'Loading step' }).inputValue(), '30')
  },
})

tests.push({
  name: 'a project switch empties the cargo search and resets the shape filter',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  run: async ({ page }) => {
    await page.getByRole('button', { name: /Load demo data/ }).click()
    await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
    // The demo's calculation is committed first: a new project asked for meanwhile would wait for saving.
    await page.locator('.planner-pill[data-state="ready"]').waitFor({ timeout: 60_000 })
    const recent = page.getByRole('region', { name: 'RECENT PROJECTS' }).getByRole('list')
    await clickUntil(page, page.getByRole('button', { name: 'Start a new project' }), recent.getByRole('button', { name: 'New upload' }))
    const search = page.getByRole('searchbox', { name: 'Search cargo' })
    const cylinders = page.getByRole('group', { name: 'Cargo shape' }).getByRole('button', { name: 'Cylinders' })
    await search.fill('box')
    await cylinders.click()
    assert.equal(await cylinders.getAttribute('aria-pressed'), 'true')
    await clickUntil(page, recent.getByRole('button', { name: /Training example/ }), page.getByText('1 from 1 position', { exact: true }))
    assert.equal(await search.inputValue(), '')
    assert.equal(await cylinders.getAttribute('aria-pressed'), 'false')
    assert.equal(await page.getByRole('button', { name: 'All cargo' }).getAttribute('aria-pressed'), 'true')
  },
})

tests.push({
  name: 'a closed cargo form stays closed through two experience switches',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  run: async ({ page }) => {
    await page.getByRole('button', { name: 'Start a new project' }).click()
    const form = page.getByRole('dialog', { name: 'Add cargo' })
    await form.waitFor()
    await form.getByRole('button', { name: 'Cancel' }).click()
    await form.waitFor({ state: 'detached' })
    await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
    await page.getByText('EVERY CENTIMETER COUNTS').waitFor()
    await page.getByRole('button', { name: 'Simple mode' }).click()
    await page.getByRole('button', { name: 'Full mode' }).waitFor()
    await page.getByRole('tab', { name: 'Cargo' }).waitFor()
    assert.equal(await page.getByRole('dialog').count(), 0)
  },
})

tests.push({
  name: 'a first-run table import adds the rows and opens no second import dialog',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  run: async ({ page }) => {
    await page.getByRole('button', { name: 'Upload Excel or CSV' }).click()
    const dialog = page.getByRole('dialog', { name: 'Import cargo' })
    const csv = ['name;length_cm;width_cm;height_cm;quantity', 'Crate A;60;40;40;2', 'Crate B;50;50;50;1'].join('\r\n')
    await dialog.getByTestId('cargo-import-file').setInputFiles({ name: 'cargo.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) })
    await dialog.getByRole('button', { name: 'Import 2 items' }).click()
    await page.getByText('2 from 2 positions').waitFor()
    await page.getByText('Crate B').waitFor()
    assert.equal(await page.getByTestId('start-screen').count(), 0)
    assert.equal(await page.getByRole('dialog').count(), 0)
  },
})

tests.push({
  name: 'at the default window size the full mode shows the loaded plan, and an imperial project reads in pounds and inches',
  host: healthyHost({ recovery_commit: commits }),
  query: '?lang=en',
  timeout: 90_000,
  run: async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 820 })
    await page.getByRole('button', { name: /Load demo data/ }).click()
    await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
    await page.locator('.planner-pill[data-state="ready"]').waitFor({ timeout: 60_000 })
    await planCardDrawn(page, 30)
    await boxesSettled(page, '.planner-plan')
    await page.screenshot({ path: '/tmp/stowra-demo-full-1280x820.png' })
    // The plan's picture starts in the upper half of the window, so the loaded cargo is seen without scrolling.
    const plan = await page.locator('.planner-plan').boundingBox()
    assert.ok(plan && plan.y < 410, `the plan card starts at y ${plan?.y}`)

    await page.getByRole('button', { name: 'Project Settings' }).click()
    await page.getByRole('dialog').locator('select').first().selectOption({ label: 'Inches and pounds' })
    await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click()
    await page.getByRole('dialog').waitFor({ state: 'detached' })
    const volume = await page.getByRole('region', { name: 'Cargo volume' }).innerText()
    assert.match(volume, /ft³/)
    assert.match(volume, /Total weight 1,322\.8 lb/)
    assert.doesNotMatch(volume, /kg|m³/)
    await page.screenshot({ path: '/tmp/stowra-demo-imperial-1280x820.png' })

    await page.getByRole('tab', { name: 'Cargo' }).or(page.getByRole('button', { name: 'Cargo', exact: true })).first().click()
    await page.getByRole('button', { name: 'Add', exact: true }).click()
    const form = page.getByRole('dialog')
    await form.waitFor()
    // A new row is 120 × 80 × 100 cm: the fields read in inches with the figures' two decimals.
    assert.equal(await form.getByLabel('Length, in').inputValue(), '47.24')
    assert.equal(await form.getByLabel('Width, in').inputValue(), '31.5')
    await form.getByLabel('Weight per item, lb').fill('1000')
    await form.getByLabel('Weight per item, lb').press('ArrowUp')
    assert.equal(await form.getByLabel('Weight per item, lb').inputValue(), '1000.1')
    await page.screenshot({ path: '/tmp/stowra-cargo-form-imperial-1280x820.png' })
  },
})

export default tests
