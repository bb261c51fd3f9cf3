// The compact JSON of a snapshot, assembled from remembered texts of history entries: they never change once
// made and keep their identity from commit to commit (the snapshot check passes them through), so a commit
// writes only what is new instead of the whole workspace (tens of megabytes with long histories). The text is
// exactly `compact_json` of the same value: members in the object's own key order, members whose value JSON
// leaves out skipped, every part written by `compact_json` itself. Its UTF-8 size and whether it may need
// redaction are summed from the parts too, so the whole text is never scanned at a commit.
import type { Workspace } from './workspaceRecord'
import { compact_json, utf8_length } from './compactJson'
import { may_need_redaction } from './redaction'

export interface SnapshotText {
  text: string
  /** The text's size in UTF-8. */
  bytes: number
  /** False only when redaction without a key would leave every text unchanged. */
  mayNeedRedaction: boolean
  /** Whether the key's text occurs in the text; no part of it ever spans two parts. */
  mentions(key: string): boolean
  /** The text's UTF-8, written from the parts' remembered UTF-8; into `out` from `at` when given. */
  utf8(out?: Uint8Array<ArrayBuffer>, at?: number): Uint8Array<ArrayBuffer>
  /** The same UTF-8 as a run of the parts' own bytes, written only as each is reached. */
  utf8Chunks(): Iterable<Uint8Array>
  /** Whether the other text is the same text; parts remembered by both are not compared again. */
  same(other: SnapshotText): boolean
}

interface Part {
  text: string
  bytes: number
  marked: boolean
  /** The last key looked for in a remembered part, and whether it was found. */
  key?: string
  hasKey?: boolean
  encoded?: Uint8Array
  /** The parts this one was joined from, in order. */
  children?: readonly Part[]
}

const encoder = new TextEncoder()

function partsUtf8(parts: readonly Part[], bytes: number, out = new Uint8Array(bytes), from = 0): Uint8Array<ArrayBuffer> {
  if (from + bytes > out.length) throw new Error('The snapshot text does not fit where it is to be written.')
  let at = from
  for (const encoded of partsChunks(parts)) {
    out.set(encoded, at)
    at += encoded.length
  }
  if (at - from !== bytes) throw new Error('The snapshot text changed its size while it was written.')
  return out
}

// A part longer than this is encoded a piece at a time, so that a sliced writer or hasher can give the
// thread back between the pieces of one history entry of megabytes.
const PIECE = 256 * 1024

function* pieces(text: string): Generator<Uint8Array> {
  for (let at = 0; at < text.length; ) {
    let end = Math.min(text.length, at + PIECE)
    // A surrogate pair stays in one piece: encoded apart, each half would become U+FFFD.
    if (end < text.length && (text.charCodeAt(end - 1) & 0xfc00) === 0xd800) end -= 1
    yield encoder.encode(text.slice(at, end))
    at = end
  }
}

function* partsChunks(parts: readonly Part[]): Generator<Uint8Array> {
  for (const part of parts) {
    // A part made of others hands out theirs: the rows an entry shares with its project are encoded once.
    if (part.children !== undefined) {
      yield* partsChunks(part.children)
      continue
    }
    if (part.encoded !== undefined) {
      yield part.encoded
      continue
    }
    if (part.text.length <= PIECE) {
      const encoded = encoder.encode(part.text)
      // Only remembered parts keep their UTF-8; the others are written once.
      if (isRemembered(part)) part.encoded = encoded
      yield encoded
      continue
    }
    // Its UTF-8 is kept whole once written, as a short part's is.
    const written = isRemembered(part) ? new Uint8Array(part.bytes) : null
    let at = 0
    for (const piece of pieces(part.text)) {
      written?.set(piece, at)
      at += piece.length
      yield piece
    }
    if (written !== null && at === part.bytes) part.encoded = written
  }
}

function partMentions(part: Part, key: string): boolean {
  if (part.key !== key) {
    part.key = key
    part.hasKey = part.text.includes(key)
  }
  return part.hasKey!
}

const partOf = (text: string): Part => ({ text, bytes: utf8_length(text), marked: may_need_redaction(text) })
const remembered = new WeakMap<object, Part>()
const rememberedParts = new WeakSet<Part>()
const isRemembered = (part: Part) => rememberedParts.has(part)

/** The part of a value that is never changed once made, written once per object. */
function rememberedPart(value: unknown): Part {
  if (value === null || typeof value !== 'object') return partOf(compact_json(value) ?? 'null')
  let part = remembered.get(value)
  if (part === undefined) {
    part = partOf(compact_json(value))
    remembered.set(value, part)
    rememberedParts.add(part)
  }
  return part
}

const omitted = (value: unknown) => value === undefined || typeof value === 'function' || typeof value === 'symbol'
const isObject = (value: unknown): value is object => value !== null && typeof value === 'object' && !Array.isArray(value)

class Writer {
  readonly parts: Part[] = []
  raw(text: string): void {
    this.parts.push({ text, bytes: text.length, marked: false })
  }
  value(value: unknown): void {
    this.parts.push(partOf(compact_json(value)))
  }
  object(value: object, member: (key: string, value: unknown) => void): void {
    this.raw('{')
    let first = true
    for (const [key, item] of Object.entries(value)) {
      if (omitted(item)) continue
      const name = compact_json(key)
      // A key is short and may hold anything; it is written as a part of its own.
      this.parts.push({ ...partOf(name), text: (first ? '' : ',') + name + ':', bytes: utf8_length(name) + (first ? 1 : 2) })
      first = false
      member(key, item)
    }
    this.raw('}')
  }
}

// One part made of several, remembered as one: the text is their texts linked (not copied), the size and
// the redaction mark are summed from theirs, and its UTF-8 is theirs.
function joinedPart(parts: readonly Part[]): Part {
  let text = ''
  let bytes = 0
  let marked = false
  for (const part of parts) {
    text += part.text
    bytes += part.bytes
    marked ||= part.marked
  }
  return { text, bytes, marked, children: parts }
}

function rememberedOf(value: object, write: (out: Writer) => void): Part {
  let part = remembered.get(value)
  if (part === undefined) {
    const inner = new Writer()
    write(inner)
    // Every piece keeps its UTF-8 once written, as the whole would.
    for (const piece of inner.parts) rememberedParts.add(piece)
    part = joinedPart(inner.parts)
    remembered.set(value, part)
    rememberedParts.add(part)
  }
  return part
}

// A plan's fingerprint holds every cargo row of its project: a rename's new plan copy, the history entry's
// and the stored plan all carry the same text, which is written once. Texts are looked up by value; the
// last few are kept.
const fingerprintParts = new Map<string, Part>()
function fingerprintPart(text: string): Part {
  let part = fingerprintParts.get(text)
  if (part === undefined) {
    part = partOf(compact_json(text))
    if (fingerprintParts.size >= 8) fingerprintParts.delete(fingerprintParts.keys().next().value!)
    fingerprintParts.set(text, part)
  }
  return part
}

// Cargo rows (notes of up to 20,000 characters each) and stored plans are kept by the store as they are
// until they are replaced: an edit of a project's name makes a new project record around the same rows, and
// a history entry keeps the rows it shares with the project, so each is written once, not at every commit
// and every check after it.
function writePlan(out: Writer, plan: unknown): void {
  if (!isObject(plan)) return out.value(plan)
  out.parts.push(
    rememberedOf(plan, (inner) =>
      inner.object(plan, (key, value) => (key === 'fingerprint' && typeof value === 'string' ? inner.parts.push(fingerprintPart(value)) : inner.value(value))),
    ),
  )
}

/** An array with each item written by `item`; anything else as it is. */
function writeArray(out: Writer, values: unknown, item: (out: Writer, value: unknown) => void): void {
  if (!Array.isArray(values)) return out.value(values)
  out.raw('[')
  values.forEach((value, i) => {
    if (i > 0) out.raw(',')
    item(out, value)
  })
  out.raw(']')
}

const writeRow = (out: Writer, row: unknown) => out.parts.push(omitted(row) ? partOf('null') : rememberedPart(row))

function writeProject(out: Writer, project: unknown): void {
  if (!isObject(project)) return out.value(omitted(project) ? null : project)
  out.object(project, (key, value) => (key === 'cargo' ? writeArray(out, value, writeRow) : out.value(value)))
}

function writeEntry(out: Writer, entry: unknown): void {
  if (!isObject(entry)) return out.value(omitted(entry) ? null : entry)
  out.parts.push(
    rememberedOf(entry, (inner) =>
      inner.object(entry, (key, value) => {
        if (key === 'project') return writeProject(inner, value)
        if (key === 'plan') return writePlan(inner, value)
        inner.value(value)
      }),
    ),
  )
}

function writeHistory(out: Writer, history: unknown): void {
  if (!isObject(history)) return out.value(history)
  out.object(history, (key, value) => (key === 'entries' ? writeArray(out, value, writeEntry) : out.value(value)))
}

function writePlans(out: Writer, plans: unknown): void {
  if (!isObject(plans)) return out.value(plans)
  out.object(plans, (_id, plan) => writePlan(out, plan))
}

function writeWorkspace(out: Writer, workspace: unknown): void {
  if (!isObject(workspace)) return out.value(workspace)
  out.object(workspace, (key, value) => {
    if (key === 'histories' && isObject(value)) return out.object(value, (_id, history) => writeHistory(out, history))
    if (key === 'projects') return writeArray(out, value, writeProject)
    if (key === 'plans') return writePlans(out, value)
    out.value(value)
  })
}

const partsOf = new WeakMap<SnapshotText, readonly Part[]>()

// Two texts cut at the same places are equal exactly when every piece is; a remembered piece is the same
// string in both, which compares at once. Texts cut elsewhere are compared whole.
function sameText(a: SnapshotText, b: SnapshotText): boolean {
  if (a === b) return true
  if (a.bytes !== b.bytes) return false
  const left = partsOf.get(a)
  const right = partsOf.get(b)
  if (left && right && left.length === right.length && left.every((part, i) => part.text.length === right[i]!.text.length)) {
    return left.every((part, i) => part.text === right[i]!.text)
  }
  return a.text === b.text
}

/** `compact_json(value)` for a snapshot or content record whose `workspace` member is a workspace, with its size. */
export function snapshot_text<T extends { workspace: Workspace }>(value: T): SnapshotText {
  const out = new Writer()
  out.object(value, (key, item) => (key === 'workspace' ? writeWorkspace(out, item) : out.value(item)))
  // Texts are linked with "+", which does not copy them; `join` would copy every entry's text again.
  let text = ''
  let bytes = 0
  let mayNeedRedaction = false
  for (const part of out.parts) {
    text += part.text
    bytes += part.bytes
    mayNeedRedaction ||= part.marked
  }
  const parts = out.parts
  const written: SnapshotText = {
    text,
    bytes,
    mayNeedRedaction,
    mentions: (key) => key !== '' && parts.some((part) => partMentions(part, key)),
    utf8: (out, at) => partsUtf8(parts, bytes, out, at),
    utf8Chunks: () => partsChunks(parts),
    same: (other) => sameText(written, other),
  }
  partsOf.set(written, parts)
  return written
}

/** `compact_json(value)` for a snapshot or content record whose `workspace` member is a workspace. */
export function snapshot_json<T extends { workspace: Workspace }>(value: T): string {
  return snapshot_text(value).text
}
