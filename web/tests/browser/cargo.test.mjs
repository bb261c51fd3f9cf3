// The cargo tab, its dialogs and the catalogue page in Debian's Chromium, against a Vite-built
// fixture page served from loopback. Run: node --test tests/browser/cargo.test.mjs (in web/).
// Screenshots of the screens go to a temporary folder named in the output.
import assert from 'node:assert/strict'
import { mkdtemp, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { before, describe, it } from 'node:test'
import { deflateRawSync } from 'node:zlib'
import { fixtureSuite } from './fixture_suite.mjs'

const fixture = fixtureSuite('cargo')
let shots

before(async () => {
  shots = await mkdtemp(join(tmpdir(), 'stowra-cargo-shots-'))
  console.log(`screenshots: ${shots}`)
})

const open = (query = '') => fixture.open(query, { context: { viewport: { width: 1280, height: 860 } } })

const notices = (page) => page.evaluate(() => window.__cargo.notices)
const cargo = (page) => page.evaluate(() => window.__cargo.project().cargo)
const csv = (rows) => ['name;length_cm;width_cm;height_cm;quantity', ...rows].join('\r\n')

describe('cargo tab', () => {
  it('switches a box to a bucket: width follows the diameter, rotation locked', async () => {
    const { page, context } = await open('?rows=2')
    await page.screenshot({ path: join(shots, 'cargo-tab.png') })
    await page.getByRole('button', { name: 'Add', exact: true }).click()
    const dialog = page.getByRole('dialog', { name: 'Add cargo' })
    await dialog.getByLabel('Cargo Name').fill('Oil drum')
    await dialog.getByLabel('Length, cm').fill('58')
    await dialog.getByRole('radio', { name: 'Bucket' }).click()
    assert.equal(await dialog.getByLabel('Width, cm').count(), 0)
    assert.equal(await dialog.getByLabel('Cargo rotation').isDisabled(), true)
    await page.screenshot({ path: join(shots, 'cargo-form.png') })
    await dialog.getByRole('button', { name: 'Add cargo' }).click()
    const rows = await cargo(page)
    assert.deepEqual(
      { ...rows[2], id: undefined, color: undefined },
      { ...rows[2], id: undefined, color: undefined, name: 'Oil drum', shape: 'cylinder', cylinderKind: 'bucket', length: 58, width: 58, rotation: 'horizontal', upright: true, weight: null },
    )
    assert.deepEqual(await notices(page), ['Груз добавлен'])
    await context.close()
  })

  it('asks before a click beside the form or Escape throws typed fields away; Cancel and an untouched form close at once', async () => {
    const { page, context } = await open('?rows=1')
    const dialog = page.getByRole('dialog', { name: 'Add cargo' })
    const beside = () => page.mouse.click(8, 8)
    // Nothing typed: a click beside the form closes it.
    await page.getByRole('button', { name: 'Add', exact: true }).click()
    await dialog.waitFor()
    await beside()
    await dialog.waitFor({ state: 'detached' })

    await page.getByRole('button', { name: 'Add', exact: true }).click()
    const typed = { 'Cargo Name': 'Spare parts crate', 'Length, cm': '120', 'Width, cm': '80', 'Height, cm': '95', 'Quantity, places': '6' }
    for (const [label, value] of Object.entries(typed)) await dialog.getByLabel(label).fill(value)
    const question = dialog.getByRole('alert').filter({ hasText: 'Your changes are not saved. Close without saving?' })
    for (const ask of [beside, () => page.keyboard.press('Escape'), () => dialog.getByRole('button', { name: 'Close', exact: true }).click()]) {
      await ask()
      await question.waitFor()
      await page.screenshot({ path: join(shots, 'cargo-form-unsaved-question.png') })
      await dialog.getByRole('button', { name: 'Keep editing' }).click()
      await question.waitFor({ state: 'detached' })
      for (const [label, value] of Object.entries(typed)) assert.equal(await dialog.getByLabel(label).inputValue(), value)
    }
    await beside()
    await dialog.getByRole('button', { name: 'Close without saving' }).click()
    await dialog.waitFor({ state: 'detached' })
    assert.equal((await cargo(page)).length, 1)

    // The form's own Cancel is the user's choice: it closes without the question.
    await page.getByRole('button', { name: 'Add', exact: true }).click()
    await dialog.getByLabel('Cargo Name').fill('Pallet cage')
    await dialog.getByRole('button', { name: 'Cancel' }).click()
    await dialog.waitFor({ state: 'detached' })
    await context.close()
  })

  it('refuses quantities of 2,501 and 0 with the check message', async () => {
    const { page, context } = await open('?rows=1')
    await page.getByRole('button', { name: 'Edit Row 1' }).click()
    const dialog = page.getByRole('dialog', { name: 'Edit cargo' })
    for (const quantity of ['2501', '0']) {
      await dialog.getByLabel('Quantity, places').fill(quantity)
      await dialog.getByRole('button', { name: 'Save changes' }).click()
      await dialog.getByRole('alert').getByText('Check name, dimensions, quantity, and weight.').waitFor()
    }
    assert.equal((await page.evaluate(() => window.__cargo.edits)).length, 0)
    await dialog.getByLabel('Quantity, places').fill('3')
    await dialog.getByRole('button', { name: 'Save changes' }).click()
    await dialog.waitFor({ state: 'detached' })
    assert.equal((await cargo(page))[0].quantity, 3)
    await context.close()
  })

  it('copies a row with the copy suffix and moves it down with the list priority', async () => {
    const { page, context } = await open('?rows=3')
    await page.getByRole('button', { name: 'Actions Row 1', exact: true }).click()
    await page.getByRole('button', { name: 'Create position copy' }).click()
    await page.getByRole('dialog', { name: 'Add cargo' }).getByRole('button', { name: 'Add cargo' }).click()
    assert.equal((await cargo(page))[3].name, 'Row 1 (копия)')
    await page.getByRole('button', { name: 'Actions Row 1', exact: true }).click()
    await page.getByRole('button', { name: 'Move down' }).click()
    const edit = (await page.evaluate(() => window.__cargo.edits)).at(-1)
    assert.deepEqual([edit.cargo.map((r) => r.name).slice(0, 2), edit.orderMode], [['Row 2', 'Row 1'], 'list'])
    await page.getByText('Item moved to # 2. Recalculate loading.').waitFor()
    await context.close()
  })
})

describe('order dialog', () => {
  it('shows the integer-position message for 0 and keeps Save disabled at the current position', async () => {
    const { page, context } = await open('?rows=5')
    await page.getByRole('button', { name: 'Move Row 2 from position 2' }).click()
    const dialog = page.getByRole('dialog', { name: 'Cargo order' })
    const field = dialog.getByLabel('New item')
    const save = dialog.getByRole('button', { name: 'Save order' })
    assert.equal(await save.isDisabled(), true)
    await field.fill('0')
    await dialog.getByRole('button', { name: 'Move', exact: true }).click()
    await dialog.getByText('Specify an integer position from 1 to 5.').waitFor()
    assert.equal(await field.evaluate((el) => el === document.activeElement), true)
    await field.fill('2')
    assert.equal(await save.isDisabled(), true)
    await page.screenshot({ path: join(shots, 'order-dialog.png') })
    await context.close()
  })

  it('moves the third of five rows to the end with Page Down', async () => {
    const { page, context } = await open('?rows=5')
    await page.getByRole('button', { name: 'Move Row 3 from position 3' }).click()
    const dialog = page.getByRole('dialog', { name: 'Cargo order' })
    await dialog.getByRole('button', { name: 'Row 3' }).focus()
    await page.keyboard.press('PageDown')
    await dialog.getByText('Item 5 from 5').waitFor()
    await dialog.getByRole('button', { name: 'Save order' }).click()
    await dialog.waitFor({ state: 'detached' })
    const edit = (await page.evaluate(() => window.__cargo.edits)).at(-1)
    assert.deepEqual([edit.cargo.map((r) => r.name), edit.orderMode], [['Row 1', 'Row 2', 'Row 4', 'Row 5', 'Row 3'], 'list'])
    await context.close()
  })
})

/** Sheet XML of `count` rows of one cell each, built in pieces: one string of them all takes seconds longer. */
function oneCellRows(count) {
  const parts = [Buffer.from('<?xml version="1.0"?><worksheet><sheetData>')]
  for (let start = 1; start <= count; start += 10_000) {
    let rows = ''
    for (let i = start; i < Math.min(start + 10_000, count + 1); i++) rows += `<row r="${i}"><c r="A${i}"><v>1</v></c></row>`
    parts.push(Buffer.from(rows))
  }
  parts.push(Buffer.from('</sheetData></worksheet>'))
  return Buffer.concat(parts)
}

/** A one-entry zip of a sheet part, enough for the page's checks, which refuse it before any library reads it. */
function sheetArchive(data) {
  const name = Buffer.from('xl/worksheets/sheet1.xml')
  // The fastest level: the entry's unpacked size is what the checks weigh, and it packs under 10 MB still.
  const packed = deflateRawSync(data, { level: 1 })
  const local = Buffer.alloc(30)
  local.writeUInt32LE(0x04034b50, 0)
  local.writeUInt16LE(20, 4)
  local.writeUInt16LE(8, 8)
  local.writeUInt32LE(packed.length, 18)
  local.writeUInt32LE(data.length, 22)
  local.writeUInt16LE(name.length, 26)
  const central = Buffer.alloc(46)
  central.writeUInt32LE(0x02014b50, 0)
  central.writeUInt16LE(20, 4)
  central.writeUInt16LE(20, 6)
  central.writeUInt16LE(8, 10)
  central.writeUInt32LE(packed.length, 20)
  central.writeUInt32LE(data.length, 24)
  central.writeUInt16LE(name.length, 28)
  const end = Buffer.alloc(22)
  end.writeUInt32LE(0x06054b50, 0)
  end.writeUInt16LE(1, 8)
  end.writeUInt16LE(1, 10)
  end.writeUInt32LE(central.length + name.length, 12)
  end.writeUInt32LE(local.length + name.length + packed.length, 16)
  return Buffer.concat([local, name, packed, central, name, end])
}

describe('import dialog', () => {
  it('refuses a workbook of 1.9 million one-cell rows with the size text, the page answering meanwhile', async () => {
    const { page, context } = await open('?rows=2')
    await page.evaluate(() => {
      window.__longestTask = 0
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.__longestTask = Math.max(window.__longestTask, entry.duration)
      }).observe({ type: 'longtask', buffered: false })
    })
    await page.getByRole('button', { name: 'Import', exact: true }).click()
    const dialog = page.getByRole('dialog', { name: 'Import cargo' })
    const workbook = sheetArchive(oneCellRows(1_900_000))
    assert.ok(workbook.length < 10_000_000)
    // A file on disk, as a user picks it: a buffer would be decoded by the test driver on the page's thread.
    const path = join(shots, 'huge.xlsx')
    await writeFile(path, workbook)
    await dialog.getByTestId('cargo-import-file').setInputFiles(path)
    await dialog.getByText('Table too large (up to 500 rows and 100 columns)').waitFor()
    // Read in the page, the workbook froze it for half a minute; read in a worker, no task comes near that.
    assert.ok((await page.evaluate(() => window.__longestTask)) < 1000)
    assert.equal((await cargo(page)).length, 2)
    await context.close()
  })

  it('refuses appending 300 rows to 300 with the row limit, and replaces them', async () => {
    const { page, context } = await open('?rows=300')
    await page.getByRole('button', { name: 'Import', exact: true }).click()
    const dialog = page.getByRole('dialog', { name: 'Import cargo' })
    const lines = Array.from({ length: 300 }, (_, i) => `Crate ${i + 1};60;40;40;1`)
    await dialog.getByTestId('cargo-import-file').setInputFiles({ name: 'cargo.csv', mimeType: 'text/csv', buffer: Buffer.from(csv(lines)) })
    await dialog.getByText('294 more positions').waitFor()
    await page.screenshot({ path: join(shots, 'import-dialog.png') })
    await dialog.getByRole('button', { name: 'Import 300 items' }).click()
    await dialog.getByRole('alert').getByText('A project can contain up to 500 cargo items.').waitFor()
    await dialog.getByLabel('Replace current cargo list').check()
    await dialog.getByRole('button', { name: 'Import 300 items' }).click()
    await dialog.waitFor({ state: 'detached' })
    const rows = await cargo(page)
    assert.deepEqual([rows.length, rows[0].name], [300, 'Crate 1'])
    assert.deepEqual((await notices(page)).at(-1), 'Груз импортирован. Рассчитайте загрузку.')
    await context.close()
  })

  it('takes a dropped file and shows the first three validation messages', async () => {
    const { page, context } = await open('?rows=0')
    await page.getByRole('button', { name: 'Import', exact: true }).click()
    const dialog = page.getByRole('dialog', { name: 'Import cargo' })
    const text = csv([';60;40;40;1', 'Neg;-1;40;40;1', 'Zero;60;40;40;0', 'Wide;60;-4;40;1', 'Tall;60;40;-4;1'])
    const transfer = await page.evaluateHandle((body) => {
      const data = new DataTransfer()
      data.items.add(new File([body], 'bad.csv', { type: 'text/csv' }))
      return data
    }, text)
    await dialog.getByRole('button', { name: /Drag the table here/ }).dispatchEvent('drop', { dataTransfer: transfer })
    const alert = dialog.getByRole('alert')
    await alert.waitFor()
    assert.deepEqual((await alert.innerText()).split('\n'), [
      'Specify the name of each cargo item',
      'Neg: dimensions must be greater than zero',
      'Zero: quantity from 1 to 2500',
    ])
    await context.close()
  })
})

describe('catalogue page', () => {
  it('saves the project rows once and adds a template to the project', async () => {
    const { page, context } = await open('?rows=2')
    await page.getByRole('button', { name: 'Save current project cargo' }).click()
    await page.getByRole('button', { name: 'Save project cargo' }).click()
    await page.getByText('All these cargo items are already in the catalog').waitFor()
    await page.getByRole('button', { name: 'To the project' }).first().click()
    assert.equal((await cargo(page)).length, 3)
    await page.screenshot({ path: join(shots, 'catalog.png') })
    await context.close()
  })
})
