// The planner page in the real program: the first run's start screen, the demo project calculated and
// drawn, a transport preset that changes the plan's container, and the language kept across a restart.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { answerChooser } from '../chooser.mjs'
import { check, sleep, startProgram, storedOnDisk, withProgram } from '../harness.mjs'
import { decodePng, greyVariance } from '../png.mjs'

// Page side: clicks the enabled button whose text begins with, or whose accessible label is, the text;
// within the element matching the optional selector.
const CLICK = `
  const [name, within] = arguments
  const root = within ? document.querySelector(within) : document
  const button = root && [...root.querySelectorAll('button')].find((b) => !b.disabled && (b.textContent.trim().startsWith(name) || b.getAttribute('aria-label') === name))
  if (!button) return false
  button.click()
  return true`

const BODY_TEXT = 'return document.body.innerText'

async function click(program, name, within) {
  await program.waitFor(() => program.execute(CLICK, [name, within ?? null]), (done) => done === true, 20_000, `no "${name}" button`)
}

async function waitForText(program, text, timeoutMs = 30_000) {
  await program.waitFor(() => program.execute(BODY_TEXT), (body) => typeof body === 'string' && body.includes(text), timeoutMs, `no "${text}" on the page`)
}

const PLAN_TABS = `return [...document.querySelectorAll('.plan-card [role=tab]')].map((tab) => tab.textContent.trim())`

export const tests = [
  {
    name: 'the first run shows the start screen; the demo project calculates and its plan card draws',
    run: (binary) =>
      withProgram(binary, async (p) => {
        await waitForText(p, 'Where shall we start loading?')
        await click(p, 'Load demo data')
        await waitForText(p, 'Placed 30 of 30 cargo units in 1 transport units.')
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
      }),
  },
  {
    name: 'a transport preset chosen and saved changes the container the plan shows after the calculation',
    run: (binary) =>
      withProgram(binary, async (p) => {
        await click(p, 'Load demo data')
        await p.waitFor(() => p.execute(PLAN_TABS), (tabs) => Array.isArray(tabs) && tabs.some((tab) => tab.includes('VAN') && tab.includes('30')), 30_000, 'the demo plan never showed its van')
        await click(p, 'Transport', '[role=tablist]')
        await click(p, '40′ High Cube', '[aria-label="Quick choice"]')
        await click(p, 'Apply and calculate')
        await p.waitFor(() => p.execute(PLAN_TABS), (tabs) => Array.isArray(tabs) && tabs.some((tab) => tab.includes('40HC') && tab.includes('30')), 30_000, 'the plan never showed the 40HC container')
      }),
  },
  {
    name: 'the interface language chosen is the page language after a restart',
    run: async (binary) => {
      const home = mkdtempSync(join(tmpdir(), 'stowra-home-'))
      try {
        const first = await startProgram(binary, { home, keepHome: true })
        try {
          await waitForText(first, 'Where shall we start loading?')
          await first.execute(`
            const select = [...document.querySelectorAll('select')].find((s) => s.getAttribute('aria-label') === 'Interface language' || s.labels?.[0]?.textContent === 'Interface language')
            Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, 'de')
            select.dispatchEvent(new Event('change', { bubbles: true }))`)
          await waitForText(first, 'Planer')
          // WebKit writes local storage to disk a moment after the page sets it.
          await first.waitFor(() => storedOnDisk(first.dataDir, 'vessora.language.v1'), (stored) => stored, 10_000, 'the language choice never reached the disk')
          await sleep(1500)
        } finally {
          await first.stop()
        }
        const second = await startProgram(binary, { home, keepHome: true })
        try {
          await waitForText(second, 'Planer')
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
        await waitForText(p, 'Where shall we start loading?')
        await click(p, 'How to work')
        await waitForText(p, 'Guides without internet')
        await click(p, 'Save PDF: English')
        await answerChooser('Save', file)
        await p.waitFor(() => existsSync(file) && readFileSync(file).length > 1000, (v) => v, 20_000, 'the manual was not saved')
        const bytes = readFileSync(file)
        check(bytes.subarray(0, 5).toString('latin1') === '%PDF-', 'the saved manual is not a PDF')
      }),
  },
]
