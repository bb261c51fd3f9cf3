// The desktop frame on the real page over the scripted host: the menu commands' page shortcuts and
// the close for an update.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { actUntil, COMMAND_WAITS } from './saving.mjs'
import { noticesFrom } from './notices.mjs'
import { boxesSettled, framesDrawn, planCardDrawn } from './page_frames.mjs'

const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))
const cancelled = { reply: { ok: false, cancelled: true } }

async function demo(page) {
  await page.getByRole('heading', { name: 'Where shall we start loading?' }).waitFor()
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 60_000 })
}

export default [
  {
    name: 'the menu shortcuts run in the page and in its fields, and stay still under a modal dialog',
    timeout: 180_000,
    host: healthyHost({ recovery_commit: commits, file_export: cancelled, file_open: cancelled }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await demo(page)
      const nav = page.getByRole('navigation', { name: 'Main navigation' })

      await page.keyboard.press('F1')
      await page.getByRole('heading', { name: 'Every cargo has its place' }).waitFor()
      await nav.getByRole('button', { name: /Planner/ }).click()

      await page.keyboard.press('Control+Shift+E')
      await page.waitForFunction(() => window.__STOWRA_HOST__.calls.some((c) => c.command === 'file_export'), null, { timeout: 30_000 })

      // The demo workspace is in no file yet, so opening asks first whether to leave it.
      await page.keyboard.press('Control+o')
      const leave = page.getByRole('alertdialog').or(page.getByRole('dialog'))
      await leave.waitFor()
      await page.screenshot({ path: '/tmp/stowra-ctrl-o.png' })
      await page.keyboard.press('Escape')
      await leave.waitFor({ state: 'detached' })

      // The settings dialog is modal: a new project, help or another export must not start behind it.
      await page.keyboard.press('Control+,')
      const settings = page.getByRole('dialog')
      await settings.waitFor()
      const exportsBefore = await host.callCount('file_export')
      for (const key of ['Control+n', 'F1', 'Control+Shift+E']) await page.keyboard.press(key)
      // A key refused under the dialog says the dialog is in front, and a new project would show only once its
      // copy was stored: only a window after the keys can show that none of them started anything.
      await page.waitForTimeout(300)
      assert.equal(await host.callCount('file_export'), exportsBefore)
      assert.equal(await page.getByRole('heading', { name: 'Every cargo has its place' }).count(), 0)
      assert.equal(await page.getByText('New upload').count(), 0)
      await page.keyboard.press('Escape')
      await settings.waitFor({ state: 'detached' })

      // In a text field Ctrl+N is no text edit: it starts the new project.
      await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
      const search = page.getByRole('searchbox', { name: 'Search cargo' })
      await search.waitFor({ timeout: 60_000 })
      // Pressed again in the field when the page refused it while saving.
      await actUntil(
        page,
        async () => {
          await search.focus()
          await page.keyboard.press('Control+n')
        },
        page.getByRole('heading', { level: 1, name: 'New upload', exact: true }),
      )
    },
  },
  {
    name: 'Ctrl+N while a rename or an automatic copy is being written says it waits, and starts a project on its own once the copy is written',
    timeout: 240_000,
    // Each copy is written when the case lets it: the key lands while the host is still writing, on any machine.
    host: healthyHost({ recovery_commit: commits.map((c) => ({ ...c, held: true })) }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      const hold = () => page.evaluate(() => window.__STOWRA_HOST__.hold('recovery_commit'))
      const release = () => page.evaluate(() => window.__STOWRA_HOST__.release('recovery_commit'))
      await release()
      await page.setViewportSize({ width: 1280, height: 820 })
      await demo(page)
      await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
      // The projects of the copy sent last: their ids, names and the active one.
      const stored = () =>
        page.evaluate(() => {
          const call = window.__STOWRA_HOST__.calls.findLast((c) => c.command === 'recovery_commit')
          const { workspace } = JSON.parse(new TextDecoder().decode(Uint8Array.from(call.frame.payload))).data
          return { ids: workspace.projects.map((p) => p.id), names: workspace.projects.map((p) => p.name), active: workspace.activeId }
        })
      // While the copy is held Ctrl+N says it waits and starts nothing; once the copy is written it starts the
      // project by itself, without a second press, after the change the copy carried.
      const waitsThenStarts = async (step, pressed) => {
        const before = await stored()
        const written = await host.callCount('recovery_commit')
        await hold()
        // The waiting notice gives way to "Project data updated" as soon as the rename is stored, sooner than a
        // loaded page lets a test look: it is read from the notice record.
        const notices = await noticesFrom(page)
        await pressed()
        await notices.shown(COMMAND_WAITS).catch((error) => assert.fail(`${step}: Ctrl+N did nothing and said nothing (${error.message})`))
        assert.equal(await page.getByText(COMMAND_WAITS).count(), 1, `${step}: the waiting notice is not shown while the copy is held`)
        if (step === 'rename 0') await page.screenshot({ path: '/tmp/stowra-ctrl-n-waits-1280x820.png' })
        assert.deepEqual((await stored()).ids, before.ids, `${step}: a project was started while the copy was being written`)
        await release()
        const after = await page
          .waitForFunction(
            ({ n, count }) => {
              const calls = window.__STOWRA_HOST__.calls.filter((c) => c.command === 'recovery_commit')
              if (calls.length <= count) return null
              const { workspace } = JSON.parse(new TextDecoder().decode(Uint8Array.from(calls.at(-1).frame.payload))).data
              return workspace.projects.length > n ? { ids: workspace.projects.map((p) => p.id), names: workspace.projects.map((p) => p.name), active: workspace.activeId } : null
            },
            { n: before.ids.length, count: written },
          )
          .then((handle) => handle.jsonValue())
          .catch(async () => assert.fail(`${step}: the waiting Ctrl+N never started a project; the page said ${JSON.stringify(await notices.seen())}`))
        assert.equal(after.ids.length, before.ids.length + 1, `${step}: one project is started`)
        assert.ok(!before.ids.includes(after.active), `${step}: the new project is the active one`)
        // The notice that said the command waits, not the words wherever they stand.
        await page.getByTestId('notice').filter({ hasText: COMMAND_WAITS }).waitFor({ state: 'detached' })
        return { before, after }
      }
      for (let i = 0; i < 2; i++) {
        const renamed = (await stored()).active
        await page.keyboard.press('Control+,')
        await page.getByLabel('Project name').fill(`Renamed ${i}`)
        // The rename is made once the copy before it is written: the dialog's Save waits for that.
        await page.getByRole('dialog').getByRole('button', { name: 'Save', disabled: false }).waitFor()
        const { after } = await waitsThenStarts(`rename ${i}`, async () => {
          await page.keyboard.press('Enter')
          await page.keyboard.press('Control+n')
        })
        // The rename landed on the project whose settings were open, not on the new one.
        assert.equal(after.names[after.ids.indexOf(renamed)], `Renamed ${i}`, `rename ${i} renamed another project: ${JSON.stringify(after)}`)
        await page.getByRole('dialog').waitFor({ state: 'detached' })
        await waitsThenStarts(`copy ${i}`, async () => {
          const written = await host.callCount('recovery_commit')
          await page.getByRole('button', { name: i % 2 === 0 ? 'Simple mode' : 'Full mode' }).click()
          await page.waitForFunction((n) => window.__STOWRA_HOST__.calls.filter((c) => c.command === 'recovery_commit').length > n, written)
          await page.keyboard.press('Control+n')
        })
      }
    },
  },
  {
    name: 'a granted close for an update holds the planner still',
    timeout: 180_000,
    host: healthyHost({
      recovery_commit: commits,
      host_respond_close: { reply: { ok: true, value: null } },
    }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await demo(page)
      const frame = page.getByTestId('app-frame')
      const restart = async (id) => {
        await host.emit('desktop:close-requested', { requestId: id.repeat(32), reason: 'update' })
        // The demo is in no file: the restart is asked about first.
        await page.getByRole('button', { name: 'Do not save and restart' }).click()
      }
      await restart('a')
      await page.waitForFunction(() => document.querySelector('[data-testid="app-frame"]')?.inert === true)
      assert.equal(await frame.getAttribute('aria-busy'), 'true')
      // Keys reach none of the page's handlers: no settings dialog opens.
      await page.keyboard.press('Control+,')
      // A dialog the key opened would be drawn in the frames that follow it.
      await framesDrawn(page, 3)
      assert.equal(await page.getByRole('dialog').count(), 0)
      const answers = (await host.calls('host_respond_close')).map((c) => c.args.input.decision)
      assert.deepEqual(answers, ['discard'])
    },
  },
  {
    name: 'a window close with unsaved work is asked in the dialog host and answered there',
    timeout: 180_000,
    host: healthyHost({ recovery_commit: commits, host_respond_close: { reply: { ok: true, value: null } } }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      await demo(page)
      const question = page.getByRole('alertdialog', { name: 'Close Stowra?' })
      await host.emit('desktop:close-requested', { requestId: 'c'.repeat(32), reason: 'window' })
      await question.getByRole('button', { name: 'Stay in the app' }).click()
      await question.waitFor({ state: 'detached' })
      await host.emit('desktop:close-requested', { requestId: 'd'.repeat(32), reason: 'window' })
      await page.screenshot({ path: '/tmp/stowra-close-question-1280x820.png' })
      await question.getByRole('button', { name: 'Close without saving' }).click()
      await question.waitFor({ state: 'detached' })
      const answers = (await host.calls('host_respond_close')).map((c) => c.args.input.decision)
      assert.deepEqual(answers, ['cancel', 'discard'])
    },
  },
  {
    name: 'a refused answer to an update close says the update failed and the planner works on',
    timeout: 180_000,
    host: healthyHost({ recovery_commit: commits, host_respond_close: { reply: { ok: false, error: { code: 'invalid_request' } } } }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await demo(page)
      await host.emit('desktop:close-requested', { requestId: 'b'.repeat(32), reason: 'update' })
      const notices = await noticesFrom(page)
      await page.getByRole('button', { name: 'Do not save and restart' }).click()
      await notices.shown('Could not update the app. Nothing was changed.')
      assert.equal(await page.evaluate(() => document.querySelector('[data-testid="app-frame"]')?.inert), false)
      await page.keyboard.press('Control+,')
      await page.getByRole('dialog').waitFor()
    },
  },
  {
    name: 'at the default window size the tabbed card stands beside the plan, and a long project name leaves the sidebar in place',
    timeout: 180_000,
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    run: async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      await demo(page)
      await page.getByRole('button', { name: 'Project Settings' }).click()
      await page.getByLabel('Project name').fill('Hamburg to Rotterdam consolidated machine parts shipment, second attempt with spare crates')
      await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click()
      await page.getByRole('dialog').waitFor({ state: 'detached' })
      await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
      await page.getByText('EVERY CENTIMETER COUNTS').waitFor({ timeout: 60_000 })
      await planCardDrawn(page, 30)
      await boxesSettled(page, '.planner-workspace > :first-child, .planner-plan, .sidebar')
      await page.screenshot({ path: '/tmp/stowra-full-1280x820.png' })
      const box = (selector) => page.locator(selector).first().boundingBox()
      const tabs = await box('.planner-workspace > :first-child')
      const plan = await box('.planner-plan')
      assert.ok(plan.x >= tabs.x + tabs.width - 1, `the plan (${plan.x}) is not beside the tabbed card (${tabs.x}+${tabs.width})`)
      assert.ok(Math.abs(plan.y - tabs.y) < 2, 'the two cards do not start on one line')
      const sidebar = await page.locator('.sidebar').evaluate((el) => ({ scroll: el.scrollWidth, client: el.clientWidth, left: el.scrollLeft }))
      assert.ok(sidebar.scroll <= sidebar.client, `the sidebar scrolls sideways (${sidebar.scroll} > ${sidebar.client})`)
      // The priority choice shows its whole text left of its arrow, in English and in German.
      for (const language of ['en', 'de']) {
        if (language === 'de') {
          await page.getByRole('combobox', { name: 'Interface language' }).selectOption('de')
          await page.getByRole('combobox', { name: 'Platzierungspriorität' }).waitFor()
          await boxesSettled(page, '.tabbed-card, .cargo-priority select')
        }
        const select = await page.locator('.cargo-priority select').evaluate((el) => ({ scroll: el.scrollWidth, client: el.clientWidth }))
        assert.ok(select.scroll <= select.client, `the priority text is cut in ${language}: ${JSON.stringify(select)}`)
        const [card, choice] = [await box('.tabbed-card'), await box('.cargo-priority select')]
        assert.ok(choice.x + choice.width <= card.x + card.width, `the priority choice leaves the card in ${language}`)
        await page.locator('.tabbed-card').first().screenshot({ path: `/tmp/stowra-cargo-card-${language}.png` })
      }
      const logo = await box('.sidebar')
      assert.ok(logo.x >= 0, 'the sidebar moved out of the window')
    },
  },
  {
    name: 'a recovery copy that waits for the user shows its notice and no opening spinner',
    host: healthyHost({ recovery_read: { frame: { header: { status: 'corrupt', record: null, previous: null, original: true, originalBytes: 120 }, payload: '' } } }),
    query: '?lang=en',
    run: async ({ page }) => {
      await page.getByRole('heading', { name: 'The recovery copy could not be read' }).waitFor()
      // The notice and what stands under it come from one state: a spinner beside it is drawn with it.
      await framesDrawn(page, 3)
      assert.equal(await page.locator('.planner-opening').count(), 0)
    },
  },
  {
    name: 'the version popover is not drawn over a modal dialog',
    timeout: 180_000,
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    run: async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      await demo(page)
      await page.getByRole('button', { name: /^\d+\.\d+/ }).click()
      const popover = page.locator('.app-panel__popover')
      await popover.waitFor()
      // Opening asks about the unsaved demo in a modal dialog of its own.
      await page.keyboard.press('Control+o')
      await page.getByRole('button', { name: 'Do not save and open' }).waitFor()
      assert.equal(await popover.isVisible(), false)
      await page.screenshot({ path: '/tmp/stowra-popover-under-dialog.png' })
    },
  },
  {
    name: 'at the default window size the cargo form takes typing at once, and inches and pounds reach the verification tab',
    timeout: 180_000,
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    run: async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      await demo(page)
      await page.getByRole('button', { name: 'Project Settings' }).click()
      await page.getByRole('dialog').locator('select').first().selectOption({ label: 'Inches and pounds' })
      await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click()
      await page.getByRole('dialog').waitFor({ state: 'detached' })
      await page.getByRole('tab', { name: 'Verification' }).or(page.getByRole('button', { name: 'Verification' })).first().click()
      await page.getByRole('region', { name: 'Cargo balance in the container' }).getByText('Known mass of placed cargo', { exact: true }).waitFor()
      await boxesSettled(page, '.tabbed-card')
      await page.screenshot({ path: '/tmp/stowra-imperial-1280x820.png' })
      const shown = await page.locator('.tabbed-card').first().innerText()
      assert.ok(!/\d\s*(kg|cm)\b/.test(shown), `metric figures in the verification tab: ${shown.match(/.{0,30}\d\s*(kg|cm)\b.{0,10}/)?.[0]}`)
      assert.ok(/\d\s*lb\b/.test(shown), 'no pound figure in the verification tab')

      await page.getByRole('tab', { name: 'Cargo' }).or(page.getByRole('button', { name: 'Cargo', exact: true })).first().click()
      await page.getByRole('button', { name: 'Add' }).first().click()
      await page.getByRole('dialog').waitFor()
      await page.keyboard.type('Crate B')
      assert.deepEqual(await page.evaluate(() => ({ tag: document.activeElement?.tagName, value: document.activeElement?.value })), { tag: 'INPUT', value: 'Crate B' })
      await page.screenshot({ path: '/tmp/stowra-cargo-form-1280x820.png' })
    },
  },
]
