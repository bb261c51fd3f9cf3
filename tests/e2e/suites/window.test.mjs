// The window "main" and the embedded page: size, entry page, the content
// security policy in force, exact-path asset serving, the navigation rule and
// the camera the page may open.
import { createServer } from 'node:http'
import { check, withProgram, withSharedProgram } from '../harness.mjs'

// A loopback http server that counts the requests reaching it.
async function loopbackServer() {
  let hits = 0
  const server = createServer((req, res) => {
    hits++
    res.writeHead(200, { 'Access-Control-Allow-Origin': '*' })
    res.end('reached')
  })
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    hits: () => hits,
    close: () => new Promise((resolve) => server.close(resolve)),
  }
}

// One program serves every case: the opening size is read first, the minimum size after it, and
// the navigation case, which tries to leave the page, comes last.
export const tests = [
  {
    name: 'the window opens at 1280 by 820 showing the embedded page',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        const rect = await p.windowRect()
        check(rect.width === 1280 && rect.height === 820, `window rect ${JSON.stringify(rect)}`)
        check((await p.url()) === 'stowra://localhost/index.html', `url ${await p.url()}`)
        // The page's scripts ran under the policy: React rendered into the root.
        await p.waitFor(
          () => p.execute('return document.getElementById("root")?.childElementCount ?? 0'),
          (n) => n > 0,
          10_000,
          'the page root stayed empty',
        )
        const page = await p.execute('return [window.isSecureContext, typeof window.__STOWRA_HOST__?.invoke]')
        check(page[0] === true, 'the page is not a secure context')
        check(page[1] === 'function', 'the page runtime is missing')
      }),
  },
  {
    name: 'the window keeps its minimum size of 960 by 600',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        // Asked for less, the window stops at its minimum.
        const rect = await p.request('POST', p.sessionPath('/window/rect'), { width: 500, height: 400 })
        check(rect.width === 960 && rect.height === 600, `window rect ${JSON.stringify(rect)}`)
      }),
  },
  {
    name: 'an inline script does not run',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        const result = await p.executeAsync(`
          const violations = []
          document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective))
          const s = document.createElement('script')
          s.textContent = 'window.__inlineRan = true'
          document.head.appendChild(s)
          await new Promise((r) => setTimeout(r, 300))
          return { ran: window.__inlineRan === true, violations }`)
        check(result.ran === false, 'the inline script ran')
        check(result.violations.includes('script-src-elem') || result.violations.includes('script-src'),
          `no script-src violation reported: ${JSON.stringify(result.violations)}`)
      }),
  },
  {
    name: 'a fetch to a loopback http server is blocked',
    run: async (binary) => {
      const server = await loopbackServer()
      try {
        await withSharedProgram(binary, async (p) => {
          const result = await p.executeAsync(`
            const violations = []
            document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective))
            let outcome
            try { await fetch(args[0]); outcome = 'fetched' } catch (e) { outcome = 'blocked' }
            await new Promise((r) => setTimeout(r, 200))
            return { outcome, violations }`, [server.url])
          check(result.outcome === 'blocked', 'the fetch went through')
          check(result.violations.includes('connect-src'), `no connect-src violation: ${JSON.stringify(result.violations)}`)
        })
        check(server.hits() === 0, `the loopback server was reached ${server.hits()} times`)
      } finally {
        await server.close()
      }
    },
  },
  {
    name: 'the policy is served with the page and a worker runs from a blob',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        const result = await p.executeAsync(`
          const page = await fetch('/index.html')
          const blob = new Blob(['postMessage(6 * 7)'], { type: 'text/javascript' })
          const worker = new Worker(URL.createObjectURL(blob))
          const answer = await new Promise((resolve, reject) => {
            worker.onmessage = (e) => resolve(e.data)
            worker.onerror = () => reject(new Error('worker failed'))
            setTimeout(() => reject(new Error('worker silent')), 5000)
          })
          return { policy: page.headers.get('content-security-policy'), type: page.headers.get('content-type'), answer }`)
        check(result.policy?.startsWith("default-src 'self'; base-uri 'none';"), `policy header ${result.policy}`)
        check(result.policy.includes("'sha256-"), 'no script hash in the policy')
        check(result.type?.startsWith('text/html'), `content type ${result.type}`)
        check(result.answer === 42, `worker answered ${result.answer}`)
      }),
  },
  {
    name: 'a path outside the asset table is not found',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        const statuses = await p.executeAsync(`
          const paths = ['/no-such-file.js', '/', '/INDEX.HTML', '/index.html/', '/assets/']
          const out = {}
          for (const path of paths) out[path] = (await fetch(path)).status
          out['/index.html'] = (await fetch('/index.html')).status
          return out`)
        for (const [path, status] of Object.entries(statuses))
          check(status === (path === '/index.html' ? 200 : 404), `${path} answered ${status}`)
      }),
  },
  {
    name: 'navigation to another origin is refused',
    run: (binary) =>
      withSharedProgram(binary, async (p) => {
        for (const target of ['https://example.com/', 'http://127.0.0.1:9/', 'stowra://localhost.evil/index.html']) {
          await p.execute('window.location.href = arguments[0]; return true', [target])
          await new Promise((r) => setTimeout(r, 500))
          const url = await p.url()
          check(url === 'stowra://localhost/index.html', `navigated to ${url} for ${target}`)
        }
        const opened = await p.execute('return window.open("https://example.com/") === null')
        check(opened === true, 'a new window was opened')
      }),
  },
  {
    // There is no camera here: the automation build stands WebKit's test devices in for one. A view under
    // automation has its camera and microphone requests answered by WebKit's automation session, not by
    // the shell's permission handler, so which devices are granted is tested natively; location goes to
    // the handler and is refused.
    name: 'the page reads frames from a camera as the label scanner does, and location is refused',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const outcome = await p.executeAsync(`
          const stream = await navigator.mediaDevices.getUserMedia({ video: { facingMode: 'environment' } })
          const video = document.createElement('video')
          video.muted = true
          video.playsInline = true
          video.srcObject = stream
          document.body.append(video)
          await video.play()
          if (video.readyState < 2) await new Promise((resolve) => video.addEventListener('loadeddata', resolve, { once: true }))
          const canvas = document.createElement('canvas')
          canvas.width = video.videoWidth
          canvas.height = video.videoHeight
          const context = canvas.getContext('2d')
          context.drawImage(video, 0, 0)
          const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data
          let lit = 0
          for (let i = 0; i < pixels.length; i += 4) if (pixels[i] || pixels[i + 1] || pixels[i + 2]) lit++
          const tracks = stream.getTracks().map((t) => t.kind)
          stream.getTracks().forEach((t) => t.stop())
          video.remove()
          const location = await new Promise((resolve) =>
            navigator.geolocation.getCurrentPosition(() => resolve('granted'), (e) => resolve(e.code === e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code)))
          return { tracks, width: canvas.width, height: canvas.height, lit, location }`)
        check(JSON.stringify(outcome.tracks) === '["video"]', `tracks ${JSON.stringify(outcome.tracks)}`)
        check(outcome.width > 0 && outcome.height > 0 && outcome.lit > (outcome.width * outcome.height) / 10, `frame ${JSON.stringify(outcome)}`)
        check(outcome.location === 'denied', `location: ${outcome.location}`)
      }),
  },
]
