// The planner page in the real program: the first run's start screen, the demo project calculated and
// drawn, a transport preset that changes the plan's container, and the language kept across a restart.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { answerChooser } from '../chooser.mjs'
import { check, startProgram, storedOnDisk, withProgram } from '../harness.mjs'
import { click, clickUntil, pageShows, until } from '../page.mjs'
import { decodePng, greyVariance } from '../png.mjs'

// Page side: where the plan card starts, read after two drawn frames.
const PLAN_CARD_PLACE = `
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
  const card = document.querySelector('.plan-card').getBoundingClientRect()
  return { top: card.top, height: window.innerHeight }`

const PLAN_TABS = `return [...document.querySelectorAll('.plan-card [role=tab]')].map((tab) => tab.textContent.trim())`

// Page side: whether the top bar names the page shown arguments[0] (the sidebar's entry says it too).
const TOP_BAR_PAGE_IS = `return document.querySelector('.topbar__page')?.textContent === arguments[0]`

export const tests = [
  {
    name: 'the first run shows the start screen; the demo project calculates and its plan card draws',
    run: (binary) =>
      withProgram(binary, async (p) => {
        await pageShows(p, 'Where shall we start loading?', 30_000)
        await click(p, 'Load demo data', { prefix: true, within: 'body' })
        await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport unit.', 30_000)
        const scene = await p.waitFor(
          () =>
            p.execute(`
              const card = document.querySelector('.plan-card')
              if (!card) return null
              const canvas = card.querySelector('canvas')
              const gl = canvas && (canvas.getContext('webgl2') || canvas.getContext('webgl'))
              if (gl) return { webgl: !gl.isContextLost() }
              return card.querySelector('.plan-view') ? { fallback: true } : null
            `),
          (state) => state !== null,
          20_000,
          'the plan card shows neither a scene nor the 2D view',
        )
        check(scene.webgl === true || scene.fallback === true, `the scene's state is ${JSON.stringify(scene)}`)
        const shot = Buffer.from(await p.elementScreenshot('.plan-card'), 'base64')
        writeFileSync(join(tmpdir(), 'stowra-e2e-plan-card.png'), shot)
        const variance = greyVariance(decodePng(shot))
        check(variance > 50, `the plan card looks blank (grey variance ${variance.toFixed(1)})`)

        // In the full mode the window at its default size shows the loaded plan beside the cargo.
        await click(p, 'Full mode', { within: 'body' })
        await pageShows(p, 'EVERY CENTIMETER COUNTS', 10_000)
        // The plan card's screenshot above scrolled the page; a user switching the mode sees it from the top.
        await p.execute(`document.querySelector('[data-testid="app-root"]').scrollTop = 0; return true`)
        // The full mode's layout has settled once the card's place stays the same from one drawn frame to the next.
        let previous = null
        const place = await p.waitFor(
          async () => {
            const [last, now] = [previous, await p.executeAsync(PLAN_CARD_PLACE)]
            previous = now
            return JSON.stringify(last) === JSON.stringify(now) ? now : null
          },
          (settled) => settled !== null,
          20_000,
          'the full mode\'s layout never settled',
        )
        writeFileSync(join(tmpdir(), 'stowra-e2e-full-mode.png'), Buffer.from(await p.screenshot(), 'base64'))
        check(place.top >= 0 && place.top < place.height / 2, `the plan card starts at ${place.top} of ${place.height}`)
      }),
  },
  {
    name: 'a transport preset chosen and saved changes the container the plan shows after the calculation',
    run: (binary) =>
      withProgram(binary, async (p) => {
        await click(p, 'Load demo data', { prefix: true, within: 'body' })
        await p.waitFor(() => p.execute(PLAN_TABS), (tabs) => Array.isArray(tabs) && tabs.some((tab) => tab.includes('VAN') && tab.includes('30')), 30_000, 'the demo plan never showed its van')
        await click(p, 'Transport', { prefix: true, within: '[role=tablist]' })
        await click(p, '40′ High Cube', { prefix: true, within: '[aria-label="Quick choice"]' })
        // Apply takes the draft the tab shows: wait until the choice is in it, or the van is saved again.
        await p.waitFor(
          () => p.execute("return document.body.innerText.replace(/\\s+/g, ' ').includes(arguments[0])", ['Selected transport: 40′ High Cube']),
          (shown) => shown === true,
          10_000,
          'the transport tab never showed the 40′ High Cube chosen',
        )
        const planned = `return (() => { ${PLAN_TABS} })().some((tab) => tab.includes('40HC') && tab.includes('30'))`
        await clickUntil(p, 'Apply and calculate', { prefix: true, within: 'body' }, planned, [], 'the plan never showed the 40HC container')
      }),
  },
  {
    name: 'the interface language chosen is the page language after a restart',
    run: async (binary) => {
      const home = mkdtempSync(join(tmpdir(), 'stowra-home-'))
      try {
        const first = await startProgram(binary, { home, keepHome: true })
        try {
          await pageShows(first, 'Where shall we start loading?', 30_000)
          await first.execute(`
            const select = [...document.querySelectorAll('select')].find((s) => s.getAttribute('aria-label') === 'Interface language' || s.labels?.[0]?.textContent === 'Interface language')
            Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, 'de')
            select.dispatchEvent(new Event('change', { bubbles: true }))`)
          await until(first, TOP_BAR_PAGE_IS, ['Planer'], 'the top bar never named the page "Planer"', 30_000)
          await first.waitFor(() => storedOnDisk(first.dataDir, 'vessora.language.v1', 'de'), (stored) => stored, 20_000, 'the language choice never reached the disk')
        } finally {
          await first.stop()
        }
        const second = await startProgram(binary, { home, keepHome: true })
        try {
          await until(second, TOP_BAR_PAGE_IS, ['Planer'], 'the top bar never named the page "Planer"', 30_000)
          const lang = await second.execute('return document.documentElement.lang')
          check(lang === 'de', `the document language after the restart is ${lang}`)
        } finally {
          await second.stop()
        }
      } finally {
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: 'the help page saves the built-in English manual as a PDF through the save dialog',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const file = join(p.home, 'Stowra-manual-en.pdf')
        await pageShows(p, 'Where shall we start loading?', 30_000)
        await click(p, 'How to work', { prefix: true, within: 'body' })
        await pageShows(p, 'Guides without internet', 30_000)
        await click(p, 'Save PDF: English', { prefix: true, within: 'body' })
        await answerChooser('Save', file)
        await p.waitFor(() => existsSync(file) && readFileSync(file).length > 1000, (v) => v, 20_000, 'the manual was not saved')
        const bytes = readFileSync(file)
        check(bytes.subarray(0, 5).toString('latin1') === '%PDF-', 'the saved manual is not a PDF')
      }),
  },
]
