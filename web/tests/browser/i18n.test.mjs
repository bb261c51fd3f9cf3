// MetricInput and the translation runtime in Debian's Chromium, against a Vite-built
// fixture page served from loopback. Run: node --test tests/browser/i18n.test.mjs (in web/).
import assert from 'node:assert/strict'
import { after, before, describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

const fixture = fixtureSuite('i18n')

async function openPage(query = '') {
  const scripts = []
  const opened = await fixture.open(query, {
    prepare: (context) =>
      context.on('request', (request) => {
        if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname)
      }),
  })
  return { ...opened, scripts }
}

// A dictionary's chunk is named after its language (engine/i18n/dictionaries/<code>.ts).
const isDictionaryChunk = (path) => /\/assets\/(de|en|es|fr|lt|nb|nl|pl|ro|uk|zh)-[\w-]+\.js$/.test(path)

const emitted = (page, name) => page.evaluate((n) => window.__emitted[n], name)

describe('MetricInput', () => {
  let page, context
  before(async () => ({ page, context } = await openPage()))
  after(async () => context?.close())

  it('shows the value in display units with converted bounds and its attributes', async () => {
    const field = page.getByTestId('imperial')
    assert.equal(await field.inputValue(), '39.370079')
    assert.equal(await field.getAttribute('type'), 'number')
    assert.equal(await field.getAttribute('step'), 'any')
    assert.equal(await field.getAttribute('inputmode'), 'decimal')
    assert.equal(await field.getAttribute('data-unit-system'), 'imperial')
    assert.equal(await field.getAttribute('data-quantity'), 'length')
    assert.equal(Number(await field.getAttribute('max')), 1000 / 2.54)
  })

  it('keeps the typed text while storing the metric value', async () => {
    const field = page.getByTestId('imperial')
    await field.fill('')
    await field.pressSequentially('39.370')
    assert.equal(await field.inputValue(), '39.370')
    assert.equal((await emitted(page, 'imperial')).at(-1), 99.9998)
    assert.equal(await page.getByTestId('imperial-value').textContent(), '99.9998')
  })

  it('shows a value set from outside, also when it returns to the one typed', async () => {
    const field = page.getByTestId('imperial')
    await field.fill('39.370')
    await page.evaluate(() => window.__set.imperial(50.8))
    assert.equal(await field.inputValue(), '20')
    await page.evaluate(() => window.__set.imperial(99.9998))
    assert.equal(await field.inputValue(), '39.37')
  })

  it('steps by the imperial step with the arrow keys, rounded to the precision', async () => {
    const field = page.getByTestId('imperial')
    await field.fill('39.370079')
    await field.press('ArrowUp')
    assert.equal(await field.inputValue(), '39.470079')
    assert.equal((await emitted(page, 'imperial')).at(-1), Number((39.470079 * 2.54).toPrecision(15)))
    await field.press('ArrowDown')
    await field.press('ArrowDown')
    assert.equal(await field.inputValue(), '39.270079')
  })

  it('clamps a step to the bounds', async () => {
    const field = page.getByTestId('metric')
    await field.press('ArrowUp')
    assert.equal(await field.inputValue(), '10')
    assert.equal((await emitted(page, 'metric')).at(-1), 10)
    await field.fill('0.5')
    await field.press('ArrowDown')
    assert.equal(await field.inputValue(), '0')
    assert.equal((await emitted(page, 'metric')).at(-1), 0)
  })

  it('clamps to the converted minimum in imperial units', async () => {
    const field = page.getByTestId('imperial')
    await field.fill('0.05')
    await field.press('ArrowDown')
    // 0.1 cm is 0.03937… in; rounded to six decimals and emitted again in centimetres.
    assert.equal(await field.inputValue(), '0.03937')
    assert.equal((await emitted(page, 'imperial')).at(-1), 0.0999998)
  })

  it('steps a metric field by its own step, counting an empty field as 0', async () => {
    const field = page.getByTestId('stepped')
    await field.press('ArrowUp')
    assert.equal(await field.inputValue(), '2.5')
    await field.fill('')
    await field.press('ArrowDown')
    assert.equal(await field.inputValue(), '-0.5')
    assert.deepEqual((await emitted(page, 'stepped')).slice(-3), [2.5, null, -0.5])
  })

  it('emits nothing for an emptied required field or a text the browser cannot read', async () => {
    const field = page.getByTestId('required')
    await field.fill('')
    assert.deepEqual(await emitted(page, 'required'), [])
    assert.equal(await page.getByTestId('required-value').textContent(), '5')
    await field.pressSequentially('1e')
    assert.deepEqual(await emitted(page, 'required'), [1], 'the 1 is read, the 1e is not')
  })

  it('leaves the arrow keys to a caller that handled them, and to read-only fields', async () => {
    await page.getByTestId('guarded').press('ArrowUp')
    await page.getByTestId('readonly').press('ArrowUp')
    assert.deepEqual(await emitted(page, 'guarded'), [])
    assert.deepEqual(await emitted(page, 'readonly'), [])
    assert.equal(await page.getByTestId('readonly').inputValue(), '1')
  })
})

describe('TranslationRuntime in the page', () => {
  it('loads a language as its own chunk only when chosen, and remembers it', async () => {
    const { page, context, scripts } = await openPage('?project=7')
    // The fixture pages are built together, so the page's own code comes in chunks it shares with
    // the other fixtures; none of them is a dictionary.
    const before = scripts.length
    assert.deepEqual(scripts.filter(isDictionaryChunk), [], `no dictionary at start, got ${scripts.join(', ')}`)
    const entries = await page.evaluate(() => history.length)
    await page.evaluate(() => window.__i18n.set_language('de'))
    const loaded = scripts.slice(before)
    assert.equal(loaded.length, 1, `one chunk for German, got ${loaded.join(', ')}`)
    assert.ok(isDictionaryChunk(loaded[0]), `${loaded[0]} is the German dictionary`)
    const chunk = await (await fetch(`${fixture.origin}${loaded[0]}`)).text()
    assert.match(chunk, /Ladeplaner/)
    assert.doesNotMatch(chunk, /lasteplanlegger/)

    assert.equal(await page.title(), 'Stowra — Ladeplaner')
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'de')
    assert.match(await page.locator('meta[name="description"]').getAttribute('content'), /^Stowra — ein praktischer Planer/)
    assert.equal(await page.evaluate(() => localStorage.getItem('vessora.language.v1')), 'de')
    assert.equal(new URL(page.url()).search, '?project=7&lang=de')
    assert.equal(await page.evaluate(() => history.length), entries)

    // An unsupported language in the address falls back to the stored one.
    await page.goto(`${fixture.origin}/i18n/index.html?lang=pt`)
    await page.waitForFunction(() => window.__ready === true)
    await page.evaluate(() => window.__i18n.init_language())
    assert.equal(await page.evaluate(() => window.__i18n.current_language()), 'de')
    assert.equal(await page.title(), 'Stowra — Ladeplaner')
    await context.close()
  })
})
