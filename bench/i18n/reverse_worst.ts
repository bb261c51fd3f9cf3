// Times the reverse lookup of crafted 2,000-character texts against the real
// dictionaries of every language plus the patterns that are worst for them: many
// placeholders whose separators all occur before the last one fails, and a long
// separator that nearly matches at every position. Prints one JSON line.
import { DICTIONARY_LOADERS, ENGLISH } from '../../web/engine/i18n/dictionaries'
import { LANGUAGES, TranslationRuntime, type Dictionary, type LanguageCode } from '../../web/engine/i18n'

const LENGTH = 2000
const manySeparators = `{p0}-{p1}-{p2}-{p3}-{p4}-{p5}-{p6}=x{p7}!`
const longSeparator = `{p0}${'a'.repeat(99)}b{p1}!`
const crafted = new Map([
  ['Шаблон с восемью параметрами', manySeparators],
  ['Шаблон с длинным разделителем', longSeparator],
])
const texts = ['-'.repeat(LENGTH - 1) + '!', 'a'.repeat(LENGTH - 1) + '!']

const withCrafted = (dictionary: Dictionary) => new Map([...dictionary, ...crafted])
const loaders = Object.fromEntries(
  Object.entries(DICTIONARY_LOADERS).map(([language, load]) => [
    language,
    async () => ({ default: withCrafted((await load()).default) }),
  ]),
)
const runtime = new TranslationRuntime({ english: withCrafted(ENGLISH), loaders })
for (const language of LANGUAGES) await runtime.load_dictionary(language.code as LanguageCode)

const median = (values: number[]) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)] as number
let worst = 0
for (const text of texts) {
  if (text.length !== LENGTH || runtime.reverse_lookup(text).key !== text) throw new Error('crafted text must match no pattern')
  const times: number[] = []
  for (let run = 0; run < 25; run++) {
    const start = performance.now()
    runtime.reverse_lookup(text)
    times.push(performance.now() - start)
  }
  worst = Math.max(worst, median(times))
}
console.log(JSON.stringify({ reverseWorstMs: Number(worst.toFixed(4)) }))
