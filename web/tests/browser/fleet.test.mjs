// The fleet selection dialog in Debian's Chromium, against a Vite-built harness page served from loopback
// under the application's content security policy: the real fleet worker ranks the demonstration job and the
// chosen fleet passes the shell's re-check; a silent worker trips the watchdog and its late answer is
// ignored; saved settings in an unsupported currency open with their remarks. Run: node --test
// tests/browser/fleet.test.mjs (in web/); add --screenshots to keep pictures in /tmp.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'
import { pauseClock } from './page_clock.mjs'

const SHOTS = process.argv.includes('--screenshots') ? '/tmp' : undefined

const fixture = fixtureSuite('fleet')

async function open(query = '', { clock = false, viewport = { width: 1200, height: 1800 } } = {}) {
  const opened = await fixture.open(query, {
    context: { viewport },
    prepare: clock ? (context) => context.clock.install() : undefined,
  })
  const dialog = opened.page.getByRole('dialog', { name: 'Find transport' })
  await dialog.waitFor()
  return { ...opened, dialog }
}

describe('fleet selection in Chromium', () => {
  it('ranks fleets for the demonstration job with the real worker, previews the best and hands it over for applying', async () => {
    const { page, context, dialog } = await open()
    // The job's own 40′ containers bring the three sea defaults.
    for (const name of [/40′ Dry Container/, /20′ Dry Container/, /40′ High Cube/]) assert.equal(await dialog.getByRole('checkbox', { name }).first().isChecked(), true)
    assert.match(await dialog.innerText(), /Choose up to 4 types\. Selected: 3\./)
    await dialog.getByRole('button', { name: 'Compare transport' }).click()
    await dialog.getByRole('progressbar', { name: 'Transport search progress' }).waitFor()
    await dialog.getByRole('heading', { name: 'Evaluated options' }).waitFor({ timeout: 60_000 })
    const text = await dialog.innerText()
    assert.match(text, /Attempts: \d+ · time: [\d.]+ s/)
    assert.match(text, /Current fleet/)
    assert.match(text, /Best evaluated option/)
    const cards = dialog.getByRole('radiogroup', { name: 'Evaluated options' }).getByRole('radio')
    assert.ok((await cards.count()) >= 2)
    // The best is chosen first, and its layout is previewed from the side and from above.
    assert.equal(await cards.first().getAttribute('aria-checked'), 'true')
    await dialog.getByRole('img', { name: 'Cargo height in preview' }).waitFor()
    if (SHOTS) await dialog.getByRole('img', { name: 'Cargo height in preview' }).screenshot({ path: `${SHOTS}/fleet-side.png` })
    assert.match(await dialog.getByRole('combobox', { name: 'Container in preview' }).innerText(), /^1 · /)
    await dialog.getByRole('heading', { name: 'Layout quality' }).waitFor()
    await dialog.getByRole('radio', { name: 'From above · floor space' }).click()
    await dialog.getByRole('img', { name: 'Top view plan' }).waitFor()
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/fleet-results.png`, fullPage: true })
    await dialog.getByRole('button', { name: 'Apply selected fleet' }).click()
    await page.waitForFunction(() => window.__fleetEvents.includes('close'))
    const events = await page.evaluate(() => window.__fleetEvents)
    const applied = events.find((e) => typeof e === 'object' && e.apply)
    assert.equal(applied.accepted, true)
    assert.equal(events[0], 'search')
    await context.close()
  })

  it('brings the results into view at 1280 × 820 and says beside the apply button why no option of one vehicle can be applied', async () => {
    const { page, context, dialog } = await open('', { viewport: { width: 1280, height: 820 } })
    await dialog.getByRole('spinbutton', { name: 'Maximum units in new options' }).fill('1')
    await dialog.getByRole('button', { name: 'Compare transport' }).click()
    const heading = dialog.getByRole('heading', { name: 'Evaluated options' })
    await heading.waitFor({ timeout: 60_000 })
    // The results start inside the dialog's visible body, not below its fold.
    await page.waitForFunction(() => {
      const body = document.querySelector('.dialog__body').getBoundingClientRect()
      const top = [...document.querySelectorAll('h3')].find((h) => h.textContent === 'Evaluated options').getBoundingClientRect().top
      return top >= body.top - 1 && top < body.bottom - 40
    })
    // The job needs its two 40′ containers: no option of one vehicle places everything.
    const apply = dialog.getByRole('button', { name: 'Apply selected fleet' })
    assert.equal(await apply.isDisabled(), true)
    const reason = dialog.locator('footer').getByRole('status')
    assert.match(await reason.innerText(), /^No evaluated fleet accommodates all cargo\.$/)
    assert.equal(await apply.getAttribute('aria-describedby'), await reason.getAttribute('id'))
    await page.screenshot({ path: '/tmp/stowra-fleet-none-fits.png' })
    await context.close()
  })

  it('ends a search whose worker stays silent at the 17 s watchdog and ignores its late answer', async () => {
    const { page, context, dialog } = await open('?worker=silent', { clock: true })
    // From here the page's time moves only as the test says, however long the steps between take.
    await pauseClock(page)
    await dialog.getByRole('button', { name: 'Compare transport' }).click()
    await dialog.getByRole('button', { name: 'Stop search' }).waitFor()
    await page.clock.runFor(16_900)
    assert.equal(await dialog.getByRole('button', { name: 'Stop search' }).count(), 1)
    await page.clock.runFor(200)
    await dialog.getByText('The search stopped at the time limit. The current plan is preserved. Try again with fewer options.').waitFor()
    assert.ok((await page.evaluate(() => window.__fleetEvents)).includes('terminated'))
    await page.evaluate(() => window.__lateAnswer())
    assert.equal(await dialog.getByText('Could not find transport.').count(), 0)
    await dialog.getByText('The search stopped at the time limit.', { exact: false }).waitFor()
    assert.equal(await dialog.getByRole('button', { name: 'Compare transport' }).isEnabled(), true)
    await context.close()
  })

  it('opens a saved comparison in pounds by cost with its remarks, in euros by units without rates', async () => {
    const { page, context, dialog } = await open('?saved=gbp')
    const text = await dialog.innerText()
    assert.match(text, /Saved comparison settings need review\. The project, transport and current plan are unchanged\./)
    assert.match(text, /Currency GBP is not supported by the comparison\./)
    assert.match(text, /Cost comparison is unavailable without applicable rates\. Comparison by number of units is selected\./)
    await dialog.getByText('My transport rates · optional').click()
    assert.equal(await dialog.getByRole('combobox', { name: 'Currency' }).inputValue(), 'EUR')
    assert.equal(await dialog.getByRole('radio', { name: 'Fewer transport units' }).isChecked(), true)
    // Without a rate the cost objective is not offered; a rate brings it, a currency change clears both.
    assert.equal(await dialog.getByRole('radio', { name: 'Lower cost using my rates' }).count(), 0)
    await dialog.getByRole('spinbutton', { name: 'Rate: 40′ High Cube' }).fill('1200.50')
    await dialog.getByRole('radio', { name: 'Lower cost using my rates' }).check()
    await dialog.getByRole('combobox', { name: 'Currency' }).selectOption('USD')
    assert.equal(await dialog.getByRole('spinbutton', { name: 'Rate: 40′ High Cube' }).inputValue(), '')
    assert.equal(await dialog.getByRole('radio', { name: 'Fewer transport units' }).isChecked(), true)
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/fleet-review.png`, fullPage: true })
    await context.close()
  })
})
