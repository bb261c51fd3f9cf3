// host_open_external on the real program: an allowed link reaches the desktop's default https
// handler, re-serialised, and a refused one reaches nothing. The handler is a recording
// .desktop entry registered for https in the program's private XDG folders, so GLib's own
// lookup of the default handler is what is tested, with nothing of a real browser involved.
import { mkdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs'
import { join } from 'node:path'
import { check, sleep, withProgram } from '../harness.mjs'

function registerRecordingHandler(home) {
  const record = join(home, 'opened-urls.txt')
  const apps = join(home, '.local', 'share', 'applications')
  mkdirSync(apps, { recursive: true })
  mkdirSync(join(home, '.config'), { recursive: true })
  // A script file, because the Exec line of a .desktop entry knows only double quotes.
  const script = join(home, 'record-url.sh')
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`, { mode: 0o755 })
  writeFileSync(
    join(apps, 'stowra-test-recorder.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Recorder',
      `Exec=/bin/sh ${script} %u`,
      'MimeType=x-scheme-handler/https;',
      'NoDisplay=true',
      '',
    ].join('\n'),
  )
  writeFileSync(join(home, '.config', 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/https=stowra-test-recorder.desktop\n')
  return () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : [])
}

const open = (p, url) =>
  p.executeAsync('return await window.__STOWRA_HOST__.invoke("host_open_external", { input: { url: args[0] } })', [url])

export const tests = [
  {
    name: 'an allowed link reaches the default https handler re-serialised; a refused one does not',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const opened = registerRecordingHandler(p.home)
        const refused = await open(p, 'https://user@stowra.app/manuals/en.html')
        check(refused?.ok === false && refused.error?.code === 'route_not_allowed', `refused reply ${JSON.stringify(refused)}`)
        const allowed = await open(p, 'https://STOWRA.app/manuals/guide en.html')
        check(allowed?.ok === true && allowed.value === null, `allowed reply ${JSON.stringify(allowed)}`)
        await p.waitFor(async () => opened().length, (n) => n > 0, 30_000, 'the handler never received the allowed link')
        // The handler has run once; only a window of time shows that no second launch (of either link) follows.
        await sleep(300)
        const urls = opened()
        check(JSON.stringify(urls) === JSON.stringify(['https://stowra.app/manuals/guide%20en.html']), `handler received ${JSON.stringify(urls)}`)
      }),
  },
]
