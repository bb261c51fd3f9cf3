import { describe, expect, it } from 'vitest'
import type { FileDescriptor } from '../../host/contract/hostTypes'
import { errorMessage } from '../../host/services/errorMessage'
import {
  choose_save_target,
  DesktopFileError,
  export_blob,
  export_json_text,
  FILE_CHANGED,
  NAME_RULE,
  OPEN_FAILED,
  pick_workspace_file,
  SAVE_FAILED,
  workspace_file_name,
  WORKSPACE_TOO_LARGE,
  write_workspace_file,
  type FileBridge,
} from './fileOperations'

const descriptor = (over: Partial<FileDescriptor> = {}): FileDescriptor => ({
  ref: 'r1',
  displayName: 'plan.stowra',
  size: 2,
  digest: 'd'.repeat(64),
  modifiedAt: null,
  kind: 'stowra',
  ...over,
})

/** A bridge that records every call and answers each command from a table. */
function fakeBridge(replies: Record<string, unknown>) {
  const calls: { command: string; input: unknown }[] = []
  const bridge = {
    invoke: async (command: string, input: unknown) => {
      calls.push({ command, input })
      if (!(command in replies)) throw new Error(`unexpected ${command}`)
      return replies[command]
    },
  } as unknown as FileBridge
  return { bridge, calls }
}

const cancelled = { ok: false, cancelled: true }
const failed = (code: string) => ({ ok: false, error: { code } })

describe('workspace reads and saves', () => {
  it('opens a .stowra file with its binding and a .json file without one', async () => {
    for (const kind of ['stowra', 'json'] as const) {
      const d = descriptor({ kind, displayName: kind === 'json' ? 'old.json' : 'plan.stowra' })
      const { bridge, calls } = fakeBridge({ file_open: { ok: true, value: d }, file_read: { ok: true, value: { descriptor: d, encoding: 'utf-8', text: '{}' } } })
      const opened = await pick_workspace_file(bridge)
      expect(await opened.file.text()).toBe('{}')
      expect(opened.file.name).toBe(d.displayName)
      expect(opened.binding).toEqual(kind === 'stowra' ? { kind: 'desktop', ref: 'r1', name: 'plan.stowra', contentDigest: d.digest } : null)
      expect(calls[1]).toEqual({ command: 'file_read', input: { ref: 'r1', maxBytes: 78_643_200, expectedDigest: d.digest } })
    }
  })

  it.each([
    { name: 'a dismissed dialog aborts', reply: cancelled, abort: true },
    { name: 'a changed file names the other program', reply: failed('file_changed'), code: 'file_changed', message: FILE_CHANGED },
    { name: 'a file too large names the limit', reply: failed('file_too_large'), code: 'file_too_large', message: WORKSPACE_TOO_LARGE },
    { name: 'a full disk says so', reply: failed('disk_full'), code: 'disk_full', message: errorMessage('disk_full') },
    { name: 'any other error keeps its code with the fallback text', reply: failed('write_failed'), code: 'write_failed', message: SAVE_FAILED },
  ])('save: $name', async ({ reply, abort, code, message }) => {
    const { bridge } = fakeBridge({ file_save: reply })
    const error = await write_workspace_file(bridge, { kind: 'desktop', ref: 'r1', name: 'a.stowra', contentDigest: 'x' }, '{}').catch((e: unknown) => e)
    if (abort) {
      expect(error).toMatchObject({ name: 'AbortError', message: 'The user cancelled the file dialog.' })
    } else {
      expect(error).toBeInstanceOf(DesktopFileError)
      expect(error).toMatchObject({ code, message })
    }
  })

  it('an open refused by the host uses the open fallback', async () => {
    const { bridge } = fakeBridge({ file_open: failed('permission_denied') })
    await expect(pick_workspace_file(bridge)).rejects.toMatchObject({ code: 'permission_denied', message: OPEN_FAILED })
  })

  it('overwrites with the previous digest as guard, and a new file through the save dialog', async () => {
    const written = { ok: true, value: { descriptor: descriptor({ ref: 'r2', displayName: 'b.stowra', digest: 'e'.repeat(64) }), delivery: 'durable', replaced: true } }
    const { bridge, calls } = fakeBridge({ file_save: written })
    const binding = await write_workspace_file(bridge, { kind: 'desktop', ref: 'r1', name: 'a.stowra', contentDigest: 'new' }, 'T', { kind: 'desktop', ref: 'r1', name: 'a.stowra', contentDigest: 'old' })
    expect(binding).toEqual({ kind: 'desktop', ref: 'r2', name: 'b.stowra', contentDigest: 'e'.repeat(64) })
    await write_workspace_file(bridge, choose_save_target('plan.json'), 'T')
    expect(calls.map((c) => (c.input as { target: unknown }).target)).toEqual([
      { kind: 'existing', ref: 'r1', expectedDigest: 'old' },
      { kind: 'new', suggestedName: 'plan.stowra', accept: { description: 'Stowra workspace', extensions: ['.stowra'] } },
    ])
    expect((calls[0]!.input as { content: unknown }).content).toEqual({ kind: 'text', mediaType: 'application/json', text: 'T' })
  })
})

describe('workspace_file_name', () => {
  it.each([
    ['plan.json', 'plan.stowra'],
    ['  Load.STOWRA ', 'Load.stowra'],
    ['x.stowra.json', 'x.stowra'],
    ['a'.repeat(153), 'a'.repeat(153) + '.stowra'],
  ])('%s becomes %s', (given, want) => expect(workspace_file_name(given)).toBe(want))

  it.each(['a/b', 'a\\b', '', '   ', '.stowra', '.json', 'a'.repeat(154)])('refuses %j', (given) => {
    expect(() => workspace_file_name(given)).toThrow(NAME_RULE)
  })
})

describe('exports', () => {
  const saved = { ok: true, value: { descriptor: descriptor({ displayName: 'out.csv', kind: 'csv' }), delivery: 'durable' } }

  it.each([
    { name: 'a saved file', reply: saved, want: { status: 'saved', displayName: 'out.csv' } },
    { name: 'a dismissed dialog', reply: cancelled, want: { status: 'cancelled' } },
    { name: 'a host error is a result, not a rejection', reply: failed('disk_full'), want: { status: 'error', error: { code: 'disk_full' } } },
  ])('$name', async ({ reply, want }) => {
    const { bridge, calls } = fakeBridge({ file_export: reply })
    expect(await export_blob(bridge, new Blob(['a;b'], { type: 'text/csv;charset=utf-8' }), 'out.csv')).toEqual(want)
    expect(calls[0]!.input).toEqual({ suggestedName: 'out.csv', content: { kind: 'bytes', mediaType: 'text/csv', bytes: new TextEncoder().encode('a;b') } })
  })

  it('a Blob of a type the host cannot write answers unsupported without a call', async () => {
    const { bridge, calls } = fakeBridge({})
    expect(await export_blob(bridge, new Blob(['x'], { type: 'image/png' }), 'a.png')).toEqual({ status: 'error', error: { code: 'unsupported' } })
    expect(calls).toEqual([])
  })

  it('a JSON text is sent as its UTF-8 bytes', async () => {
    const { bridge, calls } = fakeBridge({ file_export: saved })
    await export_json_text(bridge, '{"ä":1}', 'p.json')
    expect(calls[0]!.input).toMatchObject({ content: { mediaType: 'application/json', bytes: new TextEncoder().encode('{"ä":1}') } })
  })
})
