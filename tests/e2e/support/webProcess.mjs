// The memory of the program's web process (the WebKitWebProcess under the program's WebDriver), read
// from /proc on Linux: its resident set (RSS) and its proportional share (PSS, the pages it shares with
// other processes counted by share), in bytes; null when the process cannot be found or read.
import { readdirSync, readFileSync } from 'node:fs'

function webProcessPid(program) {
  const parents = new Map()
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
      parents.set(Number(pid), { ppid: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]), name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) })
    } catch {
      // gone meanwhile
    }
  }
  const under = (pid) => {
    for (let p = parents.get(pid)?.ppid, hops = 0; p && hops < 12; p = parents.get(p)?.ppid, hops++) if (p === program.driver.pid) return true
    return false
  }
  const [pid] = [...parents].find(([p, v]) => v.name.startsWith('WebKitWebProces') && under(p)) ?? []
  return pid ?? null
}

const kib = (text, field) => {
  const found = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(text)
  return found ? Number(found[1]) * 1024 : null
}

export function webProcessMemory(program) {
  try {
    const pid = webProcessPid(program)
    if (pid === null) return null
    const rssBytes = kib(readFileSync(`/proc/${pid}/status`, 'utf8'), 'VmRSS')
    let pssBytes = null
    try {
      pssBytes = kib(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'), 'Pss')
    } catch {
      // a kernel without the rollup
    }
    return rssBytes === null ? null : { pid, rssBytes, pssBytes }
  } catch {
    return null
  }
}
