// A loaded machine for one case: the program's processes (the shell and its web process) pinned to one
// core that a busy loop shares with them, so every stall of the page's thread lasts long enough for a
// user's next keys and clicks to come in during it.
import { execFileSync, spawn } from 'node:child_process'
import { readFileSync } from 'node:fs'

/** Pins the program to one core beside a busy loop; `release()` ends the loop (the program keeps its pin). */
export function busyCore(program) {
  const core = String(loadedCore())
  const pids = [...program.programPids(), program.webProcess()].filter(Boolean)
  if (pids.length < 2) throw new Error(`the program's processes were not found (${pids.join(', ')})`)
  for (const pid of pids) execFileSync('taskset', ['-a', '-p', '-c', core, String(pid)], { stdio: 'ignore' })
  const loop = spawn('taskset', ['-c', core, process.execPath, '-e', 'for (;;) {}'], { stdio: 'ignore' })
  return {
    core,
    release: () => {
      if (loop.exitCode === null && loop.signalCode === null) loop.kill('SIGKILL')
    },
  }
}

/** The environment variable in which the runner gives a suite's process the number of its lane. */
export const LANE_INDEX = 'STOWRA_E2E_LANE'

/**
 * The core a loaded case of this lane pins its program to: the allowed cores counted from the last, one for
 * each lane. Two lanes' loaded cases that run at once each load a core of their own, rather than two busy
 * loops and two programs sharing one, which starved both programs for half a minute at a time.
 */
export function loadedCore() {
  const cores = allowedCores()
  const lane = Number(process.env[LANE_INDEX] ?? 0)
  return cores[cores.length - 1 - ((Number.isInteger(lane) && lane >= 0 ? lane : 0) % cores.length)]
}

// The cores this process may run on ("0-3,6" in /proc), so that a run confined with taskset keeps the
// loaded case inside its cores instead of on one it was never given.
function allowedCores() {
  const list = /^Cpus_allowed_list:\s*(\S+)/m.exec(readFileSync('/proc/self/status', 'utf8'))?.[1] ?? '0'
  return list.split(',').flatMap((range) => {
    const [from, to = from] = range.split('-').map(Number)
    return Array.from({ length: to - from + 1 }, (_, i) => from + i)
  })
}
