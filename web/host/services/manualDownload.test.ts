import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { beforeAll, describe, expect, it } from 'vitest'
import { manualAssetPath } from '../../tooling/manuals.mjs'
import { createDesktopBridge } from '../bridge/desktopBridge'
import { manualAssetUrl, saveManual } from './manualDownload'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

// The page's folder as the build lays it out, read the way the web view serves it.
function pageFolder(files: Record<string, Uint8Array>) {
  const root = mkdtempSync(join(tmpdir(), 'stowra-page-'))
  for (const [path, bytes] of Object.entries(files)) {
    mkdirSync(join(root, path, '..'), { recursive: true })
    writeFileSync(join(root, path), bytes)
  }
  const fetched: string[] = []
  const fetchAsset = async (url: string) => {
    fetched.push(url)
    try {
      const bytes = readFileSync(join(root, url))
      return { ok: true, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) }
    } catch {
      return { ok: false, arrayBuffer: async () => new ArrayBuffer(0) }
    }
  }
  return { fetchAsset, fetched }
}

const pdf = new Uint8Array([37, 80, 68, 70, 45, 49])
const saved = { ref: 'h1', displayName: 'Stowra-manual-uk.pdf', size: 6, digest: 'a'.repeat(64), modifiedAt: null, kind: 'pdf' }

describe('saveManual', () => {
  it('reads the manual from where the build embeds it', () => {
    expect(manualAssetUrl('zh-CN')).toBe(`./${manualAssetPath('zh-CN')}`)
  })

  it('exports the embedded PDF under the product name', async () => {
    const host = createScriptedHost({ commands: { file_export: { reply: { ok: true, value: { descriptor: saved, delivery: 'durable' } } } } })
    const page = pageFolder({ [manualAssetPath('uk')]: pdf })
    await expect(saveManual(createDesktopBridge(host), 'uk', page.fetchAsset)).resolves.toEqual({ status: 'ok', delivery: 'durable' })
    expect(host.calls).toEqual([
      { command: 'file_export', frame: { header: { suggestedName: 'Stowra-manual-uk.pdf', content: { kind: 'bytes', mediaType: 'application/pdf' } }, payload: [...pdf] } },
    ])
  })

  it.each([
    { why: 'a language the interface does not offer', language: 'pt', files: {}, want: { status: 'error', code: 'invalid_request' }, fetches: 0 },
    { why: 'a manual missing from the build', language: 'de', files: {}, want: { status: 'error', code: 'not_found' }, fetches: 1 },
  ])('answers $why without a dialog', async ({ language, files, want, fetches }) => {
    const host = createScriptedHost({ commands: {} })
    const page = pageFolder(files)
    await expect(saveManual(createDesktopBridge(host), language, page.fetchAsset)).resolves.toEqual(want)
    expect(page.fetched).toHaveLength(fetches)
    expect(host.calls).toEqual([])
  })

  it('answers a manual whose read fails outright as missing, without a dialog', async () => {
    const host = createScriptedHost({ commands: {} })
    const unreadable = async () => {
      throw new TypeError('Failed to fetch')
    }
    await expect(saveManual(createDesktopBridge(host), 'de', unreadable)).resolves.toEqual({ status: 'error', code: 'not_found' })
    expect(host.calls).toEqual([])
  })

  it('passes a dismissed dialog and a failed bridge on as outcomes', async () => {
    const page = pageFolder({ [manualAssetPath('fr')]: pdf })
    const dismissed = createScriptedHost({ commands: { file_export: { reply: { ok: false, cancelled: true } } } })
    await expect(saveManual(createDesktopBridge(dismissed), 'fr', page.fetchAsset)).resolves.toEqual({ status: 'cancelled' })
    const refusing = createScriptedHost({ commands: { file_export: { refuse: 'unknown request' } } })
    await expect(saveManual(createDesktopBridge(refusing), 'fr', page.fetchAsset)).resolves.toEqual({ status: 'error', code: 'internal' })
  })
})
