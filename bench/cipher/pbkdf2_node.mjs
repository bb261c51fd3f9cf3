// PBKDF2-SHA-256 at 600,000 iterations through Web Crypto: median of 5 after a warm-up.
import { webcrypto as crypto } from 'node:crypto'
const enc = new TextEncoder()
const base = await crypto.subtle.importKey('raw', enc.encode('benchmark password'), 'PBKDF2', false, ['deriveBits'])
const once = () => crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: new Uint8Array(16), iterations: 600000 }, base, 256)
await once()
const ms = []
for (let i = 0; i < 5; i++) {
  const t = performance.now()
  await once()
  ms.push(performance.now() - t)
}
ms.sort((a, b) => a - b)
process.stdout.write(ms[2].toFixed(1))
