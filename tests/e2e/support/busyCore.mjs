// A loaded machine for one case: the program's processes (the shell and its web process) pinned to one
// core that a busy loop shares with them, so every stall of the page's thread lasts long enough for a
// user's next keys and clicks to come in during it.
import { execFileSync, spawn } from 'node:child_process'
import { availableParallelism } from 'node:os'

/** Pins the program to one core beside a busy loop; `release()` ends the loop (the program keeps its pin). */
export function busyCore(program) {
  const core = String(availableParallelism() - 1)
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
