// The checks tab's securing cases on the real program: a case saved on the demo plan is in the recovery
// copy and listed again after a restart; and the unit scanner opens the camera (the automation build's
// stand-in device) with its reader loaded under the page's policy.
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { check, startProgram, withProgram } from '../harness.mjs'
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { click, fill, noticesFrom, pageShows } from '../page.mjs'

async function demoChecks(program) {
  await click(program, 'Load demo data', { prefix: true, within: 'body' })
  await click(program, 'Verification', { prefix: true, within: '[role=tablist]' })
}

export const tests = [
  {
    name: 'a securing case saved on the demo plan is listed again after a restart',
    run: async (binary) => {
      const home = mkdtempSync(join(tmpdir(), 'stowra-home-'))
      try {
        const first = await startProgram(binary, { home, keepHome: true })
        try {
          await demoChecks(first)
          // The button turns on once the demo's plan is calculated and committed.
          await click(first, 'Add securing case', { within: 'body', ms: 45_000 })
          await fill(first, 'Case name', 'Rear box on the floor')
          await click(first, 'Check measurements against the current plan')
          await pageShows(first, 'The case has been checked against the selected layout; save the changes.')
          const savedSaid = await noticesFrom(first)
          await click(first, 'Save')
          await savedSaid.shown('Securing reference calculation cases updated', { timeout: 20_000 })
          // The automatic copy is written a moment after the page shows the change.
          await first.waitFor(
            () => first.executeAsync(READ_RECOVERY_COPY),
            (copy) => copy.status === 'ready' && copy.envelope.includes('Rear box on the floor'),
            15_000,
            'the recovery copy does not hold the case',
          )
        } finally {
          await first.stop()
        }
        const second = await startProgram(binary, { home, keepHome: true })
        try {
          await click(second, 'Verification', { prefix: true, within: '[role=tablist]', ms: 30_000 })
          await click(second, 'Edit Rear box on the floor', { within: 'body' })
          await pageShows(second, 'The case has been checked against the selected layout; save the changes.')
        } finally {
          await second.stop()
        }
      } finally {
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: "the plan card's unit scanner turns the camera on and off",
    run: (binary) =>
      withProgram(binary, async (p) => {
        await click(p, 'Load demo data', { prefix: true, within: 'body' })
        await click(p, 'Scan code', { within: 'body', ms: 30_000 })
        await click(p, 'Turn on camera')
        // The stream is kept aside to see that closing the camera ends it.
        const video = await p.waitFor(
          () =>
            p.execute(`
              const video = document.querySelector('dialog[open] video')
              if (!video?.srcObject) return null
              window.__scannerStream = video.srcObject
              return { ready: video.readyState >= 2, width: video.videoWidth }`),
          (v) => v?.ready === true && v.width > 0,
          20_000,
          'the camera never showed a picture in the scanner',
        )
        check(video.width > 0, `the camera picture is ${JSON.stringify(video)}`)
        const text = await p.execute('return document.querySelector("dialog[open]").innerText')
        check(!text.includes('The camera is unavailable'), 'the scanner says the camera is unavailable')
        await click(p, 'Close camera')
        await pageShows(p, 'Turn on camera')
        const states = await p.execute('return window.__scannerStream.getTracks().map((t) => t.kind + ":" + t.readyState)')
        check(JSON.stringify(states) === '["video:ended"]', `the camera's tracks after closing: ${JSON.stringify(states)}`)
      }),
  },
]
