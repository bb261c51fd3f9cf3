// Keys and clicks reach the page in the order the user made them. While a commit's result is drawn the page
// takes keys late, and a click made after them must not reach the page first: numbers typed into the 3D
// editor's X and Y with real keys, each field clicked at once after the last key of the one before, stand
// whole in their fields and the units are stored where they were typed: added after Enter, on an idle
// machine and on one busy core, moved with "Apply position", and moved through the "Cargo location" dialog.
import { findWindow, run } from '../chooser.mjs'
import { check, withProgram } from '../harness.mjs'
import { click, pageShows, until, untilSaveWaitGone } from '../page.mjs'
import { busyCore } from '../support/busyCore.mjs'
import { OPEN_DIALOG_TITLED } from '../support/cloudPanel.mjs'
import { EDITOR, FIELD_VALUES, POSITION_FIELDS, buildFromScratch, committed, editorShows, inputRecord, pageOrigin, recordInput, storedPlan, xdotool } from '../support/editorDrill.mjs'

const VALID = 'No collisions. Supports and constraints are satisfied.'
// The demo van is 420 × 210 cm and its boxes 60 × 40 cm: free floor spots beside the first box, each with
// another X than the one before.
const SPOTS = Array.from({ length: 16 }, (_, i) => [60 + 60 * (i % 6), 10 + 40 * Math.floor(i / 6)])
const APPLY_POSITION = 'Apply position'

// Page side: the centre of the editor's enabled button with this text, or null while it cannot be pressed.
const ENABLED_BUTTON = `
  const button = [...document.querySelectorAll(arguments[0] + ' button')].find((b) => b.textContent.trim() === arguments[1])
  if (!button || button.disabled) return null
  const r = button.getBoundingClientRect()
  return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]`

// The editor with its first box placed, the program's window focused, and the way to press a page point with
// the real pointer.
async function editorWithOneBox(p) {
  await buildFromScratch(p)
  await editorShows(p, VALID)
  await click(p, 'Place cargo', { within: EDITOR })
  await editorShows(p, 'Placed 1 of 30')
  const window = await findWindow('Stowra')
  await run('xdotool', ['windowfocus', '--sync', window])
  const fields = await p.execute(POSITION_FIELDS, [EDITOR])
  const [dx, dy] = await pageOrigin(p, window, fields[0])
  const press = ([x, y]) => [`mousemove --window ${window} ${x + dx} ${y + dy}`, 'click 1']
  await recordInput(p)
  return { fields, press }
}

// Clicks into X, types `x`, clicks into Y at once after the last key, types `y`: 20 ms a key, nothing waits
// for the page.
const typeSpot = ([xField, yField], press, [x, y]) => [
  ...press(xField),
  'key --delay 20 ctrl+a BackSpace',
  `type --delay 20 ${x}`,
  ...press(yField),
  'key --delay 20 ctrl+a BackSpace',
  `type --delay 20 ${y}`,
]

// Waits until X and Y read the numbers typed; a field that settles on something else fails the round.
async function fieldsRead(p, round, [x, y]) {
  let read = null
  await p
    .waitFor(
      async () => (read = await p.execute(FIELD_VALUES, [EDITOR])),
      (v) => v[0] === String(x) && v[1] === String(y),
      30_000,
      'the fields',
    )
    .catch(async () => {
      throw new Error(`round ${round + 1}: X and Y read ${JSON.stringify(read)}, typed ${x} and ${y}; the page felt ${await inputRecord(p)}`)
    })
}

const byPlace = (a, b) => a[0] - b[0] || a[1] - b[1]

// Each round presses Enter in Y, which places the box typed the round before, and at once clicks into X and
// types the next spot. Every box must be stored at its spot.
async function addDrill(p, loaded) {
  const { fields, press } = await editorWithOneBox(p)
  const load = loaded ? busyCore(p) : null
  try {
    for (const [round, spot] of SPOTS.entries()) {
      // Enter is refused while a commit runs; the click after it comes at once, while the commit is drawn.
      if (round > 0) await committed(p)
      await xdotool([...(round > 0 ? ['key Return'] : []), ...typeSpot(fields, press, spot)])
      await fieldsRead(p, round, spot)
      await editorShows(p, `Placed ${round + 1} of 30`).catch(async (error) => {
        throw new Error(`round ${round + 1}: ${error.message.split('\n')[0]}; the page felt ${await inputRecord(p)}`)
      })
    }
    await committed(p)
    await xdotool(['key Return'])
    await editorShows(p, `Placed ${SPOTS.length + 1} of 30`)
  } finally {
    load?.release()
  }
  const built = await storedPlan(p, (c) => c.plan.placements.length === SPOTS.length + 1, `the stored plan never held ${SPOTS.length + 1} placed units`)
  const placed = built.plan.placements.map((q) => [q.x, q.y]).sort(byPlace)
  const typed = [[0, 0], ...SPOTS].sort(byPlace)
  check(JSON.stringify(placed) === JSON.stringify(typed), `the units stand at ${JSON.stringify(placed)}, typed ${JSON.stringify(typed)}`)
}

// The open "Cargo location" dialog, where Enter in a coordinate checks and applies the move and closes it.
const POSITION_DIALOG = 'dialog[open]'
const DIALOG_GONE = `return document.querySelector(arguments[0]) === null`

export const tests = [
  {
    name: 'Enter in Y and at once a click into X: 16 spots typed with real keys stand whole in X and Y and the boxes are stored there',
    run: (binary) => withProgram(binary, (p) => addDrill(p, false)),
  },
  {
    name: 'pinned to one core beside a busy loop, Enter in Y and at once a click into X: 16 spots stand whole in X and Y and the boxes are stored there',
    timeoutMs: 240_000,
    run: (binary) => withProgram(binary, (p) => addDrill(p, true)),
  },
  {
    name: '"Apply position" in the move mode and at once a click into X: a box moved to 16 spots typed with real keys is stored at each',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const { press } = await editorWithOneBox(p)
        await click(p, 'Move', { within: EDITOR })
        await p.execute(
          `const s = [...document.querySelectorAll(arguments[0] + ' select')].find((x) => [...x.options].some((o) => o.text === arguments[1])); s.value = [...s.options].find((o) => o.text === arguments[1]).value; s.dispatchEvent(new Event('change', { bubbles: true }))`,
          [EDITOR, 'Box · #1'],
        )
        await until(p, `return document.querySelector(arguments[0]).innerText.includes(arguments[1])`, [EDITOR, APPLY_POSITION], 'the move mode never showed its position fields')
        // The move mode lists the units above the fields, so they stand elsewhere than in the add mode; they are
        // found again in each round, once the page rests, as a user sees them.
        const apply = async () => press(await p.waitFor(() => p.execute(ENABLED_BUTTON, [EDITOR, APPLY_POSITION]), (at) => at !== null, 30_000, `"${APPLY_POSITION}" never could be pressed`))
        const storedAt = (round, [x, y]) =>
          storedPlan(p, (c) => c.plan.placements.length === 1 && c.plan.placements[0].x === x && c.plan.placements[0].y === y, `round ${round}: the box was never stored at ${x}, ${y}`)
        for (const [round, spot] of SPOTS.entries()) {
          // "Apply position" moves the box to the spot typed the round before; X is clicked at once after it.
          const fields = await p.execute(POSITION_FIELDS, [EDITOR])
          await xdotool([...(round > 0 ? await apply() : []), ...typeSpot(fields, press, spot)])
          await fieldsRead(p, round, spot)
          if (round > 0) await storedAt(round, SPOTS[round - 1])
          await committed(p)
        }
        await xdotool(await apply())
        await storedAt(SPOTS.length, SPOTS.at(-1))
      }),
  },
  {
    name: 'the "Cargo location" dialog, X typed and at once a click into Y, Y typed and Return: a box moved to 16 spots typed with real keys is stored at each',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const { press } = await editorWithOneBox(p)
        await click(p, 'Close 3D editor', { within: EDITOR })
        await pageShows(p, 'Space 1 · step 1 · X 0 / Y 0 / Z 0 cm')
        for (const [round, spot] of SPOTS.entries()) {
          await click(p, 'Position', { within: '.selection-bar' })
          await until(p, OPEN_DIALOG_TITLED, ['Cargo location'], `round ${round + 1}: the dialog never opened`)
          // Where its fields stand once it shows, as a user sees them; from there nothing waits for the page.
          const fields = await p.execute(POSITION_FIELDS, [POSITION_DIALOG])
          await xdotool([...typeSpot(fields, press, spot), 'key Return'])
          await until(p, DIALOG_GONE, [POSITION_DIALOG], `round ${round + 1}: the dialog stayed open; its X and Y read ${JSON.stringify(await p.execute(FIELD_VALUES, [POSITION_DIALOG]))}, typed ${spot.join(' and ')}`)
          await storedPlan(p, (c) => c.plan.placements.length === 1 && c.plan.placements[0].x === spot[0] && c.plan.placements[0].y === spot[1], `round ${round + 1}: the box was never stored at ${spot.join(', ')}`)
          await untilSaveWaitGone(p)
        }
      }),
  },
]
