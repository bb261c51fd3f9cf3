// The English display text of a source text, read from every English area file as the page bundles them;
// a text without an entry is marked, so a missing translation fails the comparison that uses it.
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'

const FOLDER = join(import.meta.dirname, '..', '..', 'assets', 'i18n', 'en')

const dictionary = new Map<string, string>(
  readdirSync(FOLDER)
    .filter((name) => name.endsWith('.json'))
    .sort()
    .flatMap((name) => Object.entries(JSON.parse(readFileSync(join(FOLDER, name), 'utf8')) as Record<string, string>)),
)

export function english(text: string): string {
  return dictionary.get(text) ?? `<untranslated: ${text}>`
}
