// Waits counted in the page's own animation frames. A loaded machine draws fewer frames a second, so a wait
// of frames lasts as long as that page needs, where a wait of milliseconds is too short there and too long
// on an idle machine. A wait that may never end has one bound, for a page that hangs.
import assert from 'node:assert/strict'

const BOUND_MS = 60_000

/** Resolves once the page has drawn `count` more animation frames. */
export const framesDrawn = (page, count = 2) =>
  page.evaluate(
    (n) =>
      new Promise((done) => {
        const next = (left) => (left === 0 ? done() : requestAnimationFrame(() => next(left - 1)))
        next(n)
      }),
    count,
  )

/**
 * Resolves once what `probe` reads in the page ('boxes': the place and size of every element `selector`
 * names, one at least; 'draws': the scene's draw count) has stayed the same for `frames` frames in a row;
 * fails saying `what`.
 */
async function steadyFor(page, probe, selector, frames, what) {
  const token = Math.random()
  await page
    .waitForFunction(
      ([kind, css, n, t]) => {
        const read = () => {
          if (kind === 'draws') return window.__sceneDraws
          const found = [...document.querySelectorAll(css)]
          return found.length === 0 ? null : found.map((el) => Object.values(el.getBoundingClientRect().toJSON()))
        }
        const state = (window.__steady ??= new Map())
        const answer = JSON.stringify(read())
        const last = state.get(t)
        const count = answer !== 'null' && last?.answer === answer ? last.count + 1 : 0
        state.set(t, { answer, count })
        return count >= n
      },
      [probe, selector, frames, token],
      { polling: 'raf', timeout: BOUND_MS },
    )
    .catch((error) => assert.fail(`${what}: ${String(error.message).split('\n')[0]}`))
  await page.evaluate((t) => window.__steady.delete(t), token)
}

/**
 * Resolves once every element `selector` names (one at least) has kept its place and size for `frames`
 * frames in a row: the page has laid them out as they stay.
 */
export const boxesSettled = (page, selector, frames = 10) => steadyFor(page, 'boxes', selector, frames, `${selector} never kept its place`)

/**
 * Resolves once the 3D scene has drawn nothing for `frames` frames in a row. The scene draws only when
 * something changed, so a canvas still taking its size, or a camera still gliding after a drag or a change
 * of view, draws again; the draws are counted on the WebGL contexts' own calls.
 */
export async function sceneAtRest(page, frames = 10) {
  await page.evaluate(() => {
    if (window.__sceneDraws !== undefined) return
    window.__sceneDraws = 0
    for (const kind of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
      for (const name of ['clear', 'drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
        const original = kind?.prototype[name]
        if (!original) continue
        kind.prototype[name] = function (...args) {
          window.__sceneDraws += 1
          return original.apply(this, args)
        }
      }
    }
  })
  await steadyFor(page, 'draws', null, frames, 'the scene never stopped drawing')
}

/**
 * Whether the window comes to show all of the element, clipped by every scrolling box around it (a lazily
 * loaded view settles its layout over a few frames); false only once the bound has passed without it.
 */
export const comesWholeIntoView = (locator) =>
  locator.evaluate(
    (el, bound) =>
      new Promise((done) => {
        const observer = new IntersectionObserver(
          (entries) => {
            if (!entries.some((e) => e.intersectionRatio >= 0.999)) return
            observer.disconnect()
            done(true)
          },
          { threshold: [0, 0.999] },
        )
        observer.observe(el)
        setTimeout(() => {
          observer.disconnect()
          done(false)
        }, bound)
      }),
    BOUND_MS,
  )

/** Resolves once the planner's plan card has drawn the plan's `units` in its 3D view and stopped drawing. */
export async function planCardDrawn(page, units) {
  await page.locator(`.planner-plan canvas[data-cargo-visible-units="${units}"]`).waitFor({ timeout: BOUND_MS })
  await sceneAtRest(page)
}
