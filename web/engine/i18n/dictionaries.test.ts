// Every dictionary shares one key set per area, every translation keeps its key's
// placeholders, and every text the page code hands to the runtime is a key.
import { readFileSync, readdirSync, statSync } from 'node:fs'
import { join, relative } from 'node:path'
import { describe, expect, it } from 'vitest'
import { placeholder_names } from './placeholders'
import { scan_source_texts } from '../../tests/support/sourceScan'

const WEB = join(import.meta.dirname, '..', '..')
const DICTIONARIES = join(WEB, 'assets', 'i18n')
const FOLDERS = ['en', 'zh', 'es', 'de', 'pl', 'uk', 'ro', 'lt', 'nb', 'nl', 'fr']
const PRODUCT = 'Stowra'

type Area = Record<string, string>
const areaNames = (folder: string) =>
  readdirSync(join(DICTIONARIES, folder))
    .filter((f) => f.endsWith('.json'))
    .map((f) => f.slice(0, -'.json'.length))
    .sort()
const readArea = (folder: string, area: string): Area => JSON.parse(readFileSync(join(DICTIONARIES, folder, `${area}.json`), 'utf8'))
const AREAS = areaNames('en')

describe('dictionaries', () => {
  it('exist for exactly the eleven translated languages, with the same area files', () => {
    expect(readdirSync(DICTIONARIES).sort()).toEqual([...FOLDERS].sort())
    for (const folder of FOLDERS) expect({ folder, areas: areaNames(folder) }).toEqual({ folder, areas: AREAS })
  })

  it.each(AREAS)('%s: every language has the English key set', (area) => {
    const keys = Object.keys(readArea('en', area)).sort()
    for (const folder of FOLDERS) {
      const theirs = new Set(Object.keys(readArea(folder, area)))
      const missing = keys.filter((k) => !theirs.has(k))
      const extra = [...theirs].filter((k) => !keys.includes(k))
      expect({ folder, area, missing, extra }).toEqual({ folder, area, missing: [], extra: [] })
    }
  })

  it.each(AREAS)('%s: keys are trimmed and every translation keeps its placeholders and the product name', (area) => {
    const faults: string[] = []
    for (const folder of FOLDERS) {
      for (const [key, text] of Object.entries(readArea(folder, area))) {
        if (key.trim() !== key || key === '') faults.push(`${folder}: key ${JSON.stringify(key)} has surrounding blanks`)
        if (typeof text !== 'string' || text.trim() === '') {
          faults.push(`${folder}: ${JSON.stringify(key)} has no translation`)
          continue
        }
        const want = placeholder_names(key).join(' ')
        const got = placeholder_names(text).join(' ')
        if (want !== got) faults.push(`${folder}: ${JSON.stringify(key)} needs placeholders [${want}], has [${got}]`)
        if (key.includes(PRODUCT) && !text.includes(PRODUCT)) faults.push(`${folder}: ${JSON.stringify(key)} lost "${PRODUCT}"`)
      }
    }
    expect(faults).toEqual([])
  })

  // The unit labels' source texts; a text that names a unit must use the label's own word in each
  // language, or one screen mixes two words for one unit (and the imperial rewrite misses it).
  const UNIT_LABELS = ['кг/м²', 'фунт/фут²', 'фунт-сила', 'см²', 'м³', 'м²', 'см', 'кг', 'даН', 'дюйм²', 'фут³', 'фут²', 'дюйм', 'фунт']
  const HAN = /\p{Script=Han}/u
  // The labels hold no pattern characters but "/" and "-", which stand for themselves.
  const names_unit = (text: string, label: string) =>
    HAN.test(label) ? text.includes(label) : new RegExp(`(?<![\\p{L}\\p{N}_])${label}(?![\\p{L}\\p{N}_²³])`, 'u').test(text)
  it('write a unit inside a text with the word of that language\'s unit label', () => {
    const faults: string[] = []
    for (const folder of FOLDERS) {
      const texts: Area = Object.assign({}, ...AREAS.map((area) => readArea(folder, area)))
      for (const [key, text] of Object.entries(texts)) {
        if (UNIT_LABELS.includes(key)) continue
        for (const label of UNIT_LABELS.filter((l) => names_unit(key, l))) {
          const word = texts[label] ?? label
          if (!names_unit(text, word)) faults.push(`${folder}: ${JSON.stringify(key)} should write ${label} as "${word}": ${JSON.stringify(text)}`)
        }
      }
    }
    expect(faults).toEqual([])
  })

  it('give a key that two areas share the same translation in both', () => {
    const faults: string[] = []
    for (const folder of FOLDERS) {
      const seen = new Map<string, { area: string; text: string }>()
      for (const area of AREAS) {
        for (const [key, text] of Object.entries(readArea(folder, area))) {
          const earlier = seen.get(key)
          if (earlier && earlier.text !== text) faults.push(`${folder}: ${JSON.stringify(key)} differs in ${earlier.area} and ${area}`)
          seen.set(key, { area, text })
        }
      }
    }
    expect(faults).toEqual([])
  })
})

function sourceFiles(folder: string): string[] {
  const skipped = new Set(['node_modules', 'dist', 'tests', 'test-results'])
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name)
    if (statSync(path).isDirectory()) return skipped.has(name) ? [] : sourceFiles(path)
    const source = /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) && !name.endsWith('.d.ts')
    return source ? [path] : []
  })
}

describe('source texts', () => {
  const keys = new Set(AREAS.flatMap((area) => Object.keys(readArea('en', area))))
  const found = sourceFiles(WEB).map((path) => ({ path: relative(WEB, path), ...scan_source_texts(path, readFileSync(path, 'utf8')) }))

  it('are all dictionary keys (add missing ones to web/assets/i18n/<lang>/<area>.json in all eleven languages)', () => {
    const missing = found.flatMap(({ path, texts }) =>
      texts.filter(({ text }) => !keys.has(text.trim())).map(({ text, line }) => `${path}:${line} ${JSON.stringify(text)}`),
    )
    expect(missing).toEqual([])
  })

  it('are literals, not built at run time (pass parameters as {p0}…{p7} instead)', () => {
    const built = found.flatMap(({ path, dynamic }) => dynamic.map(({ text, line }) => `${path}:${line} ${text}`))
    expect(built).toEqual([])
  })

  it('are found at all (the scan recognises the runtime\'s calls)', () => {
    expect(found.some(({ path, texts }) => path.endsWith('languages.ts') && texts.length === 12)).toBe(true)
  })
})
