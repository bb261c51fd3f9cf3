import { describe, expect, it } from 'vitest'
import { peakGrowth } from '../../tests/support/peakGrowth'
import { deflated, stored, zeroBomb, zipArchive } from '../../tests/support/zip_fixture'
import { guard_workbook, inflated_size, MAX_UNPACKED_BYTES, precheck_zip_file } from './zipGuard'

const DAMAGED = 'Файл Excel повреждён или не поддерживается'
const TOO_LARGE = 'Файл Excel распаковывается больше чем в 100 МБ; такую таблицу нельзя прочитать'
const TIGHT = 'Файл Excel сжат неправдоподобно сильно и не будет прочитан'
const text = (s: string) => new TextEncoder().encode(s)

describe('guard_workbook', () => {
  it('passes an honest small archive', async () => {
    const zip = zipArchive([deflated('xl/worksheets/sheet1.xml', text('<x/>'.repeat(1000))), stored('[Content_Types].xml', text('<t/>'))])
    expect((await guard_workbook(zip)).map((e) => e.name)).toEqual(['xl/worksheets/sheet1.xml', '[Content_Types].xml'])
  })

  it.each([
    { name: 'not a zip', bytes: text('name;length_cm\nBox;1'.repeat(3)) },
    { name: 'a truncated archive', bytes: zipArchive([deflated('a.xml', text('abc'.repeat(100)))]).slice(0, 40) },
    { name: 'an entry shorter than declared', bytes: zipArchive([{ ...deflated('a.xml', text('abc'.repeat(100))), declaredSize: 301 }]) },
    { name: 'packed bytes that do not inflate', bytes: zipArchive([{ name: 'a.xml', packed: new Uint8Array([0xff, 0xff, 0xff]), method: 8, declaredSize: 10 }]) },
  ])('refuses $name as damaged', async ({ bytes }) => {
    await expect(guard_workbook(bytes)).rejects.toThrow(DAMAGED)
  })

  it('refuses a bomb whose directory tells the truth before inflating anything', async () => {
    // The packed bytes are no deflate stream at all: refusing with the size message shows nothing was inflated.
    const bomb = zipArchive([{ name: 'xl/worksheets/sheet1.xml', packed: new Uint8Array(64).fill(0xff), method: 8, declaredSize: 2 ** 31 }])
    await expect(guard_workbook(bomb)).rejects.toThrow(TOO_LARGE)
  })

  it('refuses a declared bomb from the directory alone, before the file is read whole', async () => {
    const bomb = new Blob([zipArchive([{ name: 'xl/worksheets/sheet1.xml', packed: zeroBomb(64), method: 8, declaredSize: 2 ** 31 }]) as BlobPart])
    let wholeReads = 0
    const file = { size: bomb.size, slice: (start?: number, end?: number) => ((start ?? 0) === 0 && end === undefined && wholeReads++, bomb.slice(start, end)) }
    await expect(precheck_zip_file(file)).rejects.toThrow(TOO_LARGE)
    expect(wholeReads).toBe(0)
    await expect(precheck_zip_file(new Blob([zipArchive([deflated('a.xml', text('<a/>'))]) as BlobPart]))).resolves.toBeUndefined()
  })

  it('refuses entries that together unpack past the bound', async () => {
    const half = { name: 'xl/sharedStrings.xml', packed: zeroBomb(1), method: 8 as const, declaredSize: MAX_UNPACKED_BYTES / 2 + 1 }
    await expect(guard_workbook(zipArchive([half, { ...half, name: 'xl/worksheets/sheet1.xml' }]))).rejects.toThrow(TOO_LARGE)
  })

  it('refuses an implausible compression ratio within the size bound', async () => {
    const tight = { name: 'xl/sharedStrings.xml', packed: zeroBomb(50), method: 8 as const, declaredSize: 50 << 20 }
    await expect(guard_workbook(zipArchive([tight]))).rejects.toThrow(TIGHT)
  })

  it('stops a bomb whose directory lies, with bounded memory', async () => {
    // 2 GiB of zeros claiming to be 50 kB; the ratio check cannot see it, the inflation must stop.
    const liar = zipArchive([{ name: 'xl/worksheets/sheet1.xml', packed: zeroBomb(2048), method: 8, declaredSize: 50_000 }])
    // Inflating the whole 2 GiB takes several seconds; stopping at the declared size takes milliseconds,
    // so the bound leaves room for a loaded machine.
    const started = performance.now()
    const growth = await peakGrowth(() => expect(guard_workbook(liar)).rejects.toThrow(DAMAGED))
    expect(performance.now() - started).toBeLessThan(5000)
    expect(growth).toBeLessThan(64 << 20)
  })

  it('inflates at most one slice past the limit', async () => {
    const size = await inflated_size(zeroBomb(64), 10 << 20)
    expect(size).toBeGreaterThan(10 << 20)
    expect(size).toBeLessThan((10 << 20) + (5 << 20))
  })
})
