// Fleet selection in the real program: the demo project's transport compared in the fleet dialog by the
// fleet worker of the web view, and another fleet applied with its plan.
import { check, withProgram } from '../harness.mjs'
import { click, noticesFrom, pageShows, until } from '../page.mjs'

const PLAN_TABS = `return [...document.querySelectorAll('.plan-card [role=tab]')].map((tab) => tab.textContent.trim())`

// Page side: picks the first evaluated fleet that is not the current one.
const CHOOSE_OTHER_FLEET = `
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  const card = dialog && [...dialog.querySelectorAll('[role=radiogroup] [role=radio]')].find((c) => !c.textContent.includes('Current fleet'))
  if (!card) return false
  card.click()
  return card.getAttribute('aria-checked') === 'true'`

export const tests = [
  {
    name: 'Find transport compares fleets for the demo project and applies another one with its plan',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await pageShows(p, 'Where shall we start loading?', 30_000)
        await click(p, 'Load demo data', { prefix: true, within: 'body' })
        await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport unit.', 30_000)
        await click(p, 'Full mode', { within: 'body' })
        await click(p, 'Find transport', { within: 'body' })
        await pageShows(p, 'Options to compare', 10_000)
        await click(p, 'Compare transport')
        await pageShows(p, 'Evaluated options', 60_000)
        await pageShows(p, 'Attempts:')
        await until(p, CHOOSE_OTHER_FLEET, [], 'no other fleet to choose')
        const appliedSaid = await noticesFrom(p)
        await click(p, 'Apply selected fleet')
        await appliedSaid.shown('Transport and layout applied. The previous plan is preserved in history.', { timeout: 30_000 })
        const tabs = await p.execute(PLAN_TABS)
        check(Array.isArray(tabs) && tabs.length > 0 && tabs.every((tab) => !tab.includes('VAN')), `the plan still shows ${JSON.stringify(tabs)}`)
        const open = await p.execute(`return document.querySelectorAll('dialog[open]').length`)
        check(open === 0, `${open} dialog(s) still open after applying`)
      }),
  },
]
