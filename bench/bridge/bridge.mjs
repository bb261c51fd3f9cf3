// Drives the real program through WebDriver and measures the bridge from the
// page's side with the page's own clock. Prints one JSON line on stdout.
import { startProgram } from '../../tests/e2e/harness.mjs'

const RUNS = 5 // after one warm-up
const SIZES = [
  ['roundTrip1KBMs', 1024],
  ['roundTrip10MiBMs', 10 * 1024 * 1024],
  ['roundTrip75MiBMs', 75 * 1024 * 1024],
]
const BLOCKING_CALLS = 64
const VERSION_CALLS = 500

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}
const round = (x) => Math.round(x * 1000) / 1000

// Page side: `frame`, a frame with a small header and `size` payload bytes.
const frameScript = `
  const header = new TextEncoder().encode('{"bench":true}')
  const frame = new Uint8Array(4 + header.length + size)
  new DataView(frame.buffer).setUint32(0, header.length, true)
  frame.set(header, 4)`

// Page side: one round trip of that frame through the echo command (or, for
// the floor, through the scheme handler's bare echo, which no command is
// behind); checks the reply byte for byte at its ends. One call per round
// trip: on a loaded machine six 75 MiB round trips outlast one WebDriver call.
const roundTripScript = `
  const [size, command] = args
  const host = window.__STOWRA_HOST__ ?? window.__STOWRA_INTERNALS__
  ${frameScript}
  for (let i = 4 + header.length; i < frame.length; i += 4099) frame[i] = i & 0xff
  frame[frame.length - 1] = 0x5a
  const t0 = performance.now()
  const reply = new Uint8Array(await host.invoke(command, frame))
  const t1 = performance.now()
  if (reply.length !== frame.length || reply[reply.length - 1] !== 0x5a || reply[4] !== frame[4])
    throw new Error('echo differs: ' + reply.length)
  return t1 - t0
`

// Round trips of `size` bytes through `command`: one warm-up, then RUNS timed.
async function roundTrips(program, size, command) {
  const times = []
  for (let r = 0; r <= RUNS; r++) {
    const time = await program.executeAsync(roundTripScript, [size, command])
    if (r > 0) times.push(time)
  }
  return times
}

// Page side: bridge_version latencies while `blocking` calls hold the blocking pool.
const versionScript = `
  const [blocking, calls] = args
  const host = window.__STOWRA_HOST__ ?? window.__STOWRA_INTERNALS__
  const held = []
  for (let i = 0; i < blocking; i++) held.push(host.invoke('bench_block', { input: 6000 }))
  await new Promise((r) => setTimeout(r, 200))
  for (let i = 0; i < 20; i++) await host.invoke('bridge_version', {})
  const times = []
  for (let i = 0; i < calls; i++) {
    const t0 = performance.now()
    const v = await host.invoke('bridge_version', {})
    times.push(performance.now() - t0)
    if (!v || v.contract === undefined) throw new Error('no record')
  }
  const outcomes = await Promise.all(held)
  if (!outcomes.every((o) => o && o.ok === true)) throw new Error('a blocking call failed')
  return times
`

// Page side, for the log only: where a 75 MiB round trip spends its time.
// Until the reply's headers arrive the request body crosses WebKit and the
// host reads and echoes it; after that WebKit streams the reply to the page,
// in which the host plays no part.
const splitScript = `
  const [size, runs] = args
  ${frameScript}
  const split = []
  for (let r = 0; r < runs; r++) {
    const t0 = performance.now()
    const response = await fetch('ipc://localhost/bench_echo', {
      method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: frame })
    const t1 = performance.now()
    const reader = response.body.getReader()
    for (;;) if ((await reader.read()).done) break
    split.push([t1 - t0, performance.now() - t1])
  }
  return split
`

const program = await startProgram(process.argv[2])
try {
  await program.request('POST', program.sessionPath('/timeouts'), { script: 600_000 })
  const result = {}
  const baseline = await program.executeAsync(`return await (window.__STOWRA_HOST__ ?? window.__STOWRA_INTERNALS__).invoke('bench_stats', {})`)
  console.error(`peak memory before any frame: ${baseline.peakRssBytes}`)
  for (const [key, size] of SIZES) {
    const times = await roundTrips(program, size, 'bench_echo')
    result[key] = round(median(times))
    console.error(`${key}: ${times.map(round).join(', ')}`)
  }
  // The floor in the same run: the same frame through the page's bridge and WebKit's transport, answered
  // by the scheme handler itself. What the echo command takes beyond it is what the program's side adds.
  const bare = await roundTrips(program, 75 * 1024 * 1024, 'bench_bare_echo')
  result.bareScheme75MiBMs = round(median(bare))
  result.roundTrip75MiBToBareRatio = round(result.roundTrip75MiBMs / result.bareScheme75MiBMs)
  console.error(`bareScheme75MiBMs: ${bare.map(round).join(', ')}`)
  const split = []
  for (let i = 0; i < 3; i++) split.push(...(await program.executeAsync(splitScript, [75 * 1024 * 1024, 1])))
  console.error(`75 MiB until reply headers: ${split.map((x) => round(x[0])).join(', ')}; reply body: ${split.map((x) => round(x[1])).join(', ')}`)
  const times = (await program.executeAsync(versionScript, [BLOCKING_CALLS, VERSION_CALLS])).sort((a, b) => a - b)
  const pct = (p) => times[Math.min(times.length - 1, Math.ceil((p / 100) * times.length) - 1)]
  result.bridgeVersionP50Ms = round(pct(50))
  result.bridgeVersionP99Ms = round(pct(99))
  const stats = await program.executeAsync(`return await (window.__STOWRA_HOST__ ?? window.__STOWRA_INTERNALS__).invoke('bench_stats', {})`)
  result.peakRssBytes = stats.peakRssBytes
  console.log(JSON.stringify(result))
} finally {
  await program.stop()
}
