// The bridge's binary frame as the page builds and reads it: a little-endian u32 length of the JSON
// header, the header, then the payload bytes. The suites run these in the program's page, so the
// module is page-side source to put in front of a script given to execute or executeAsync.
//   encodeFrame(header, payload)  payload: a string (sent as UTF-8) or a Uint8Array; gives a Uint8Array
//   decodeFrame(reply)            an ArrayBuffer or a Uint8Array; gives { header, payload, text() }
import { workspaceOf } from '../shared/stored_workspace.mjs'

export const FRAME_CODEC = `
  const encodeFrame = (header, payload) => {
    const head = new TextEncoder().encode(JSON.stringify(header))
    const body = typeof payload === 'string' ? new TextEncoder().encode(payload) : payload
    const frame = new Uint8Array(4 + head.length + body.length)
    new DataView(frame.buffer).setUint32(0, head.length, true)
    frame.set(head, 4)
    frame.set(body, 4 + head.length)
    return frame
  }
  const decodeFrame = (reply) => {
    const bytes = reply instanceof Uint8Array ? reply : new Uint8Array(reply)
    const length = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(0, true)
    const payload = bytes.subarray(4 + length)
    return { header: JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length))), payload, text: () => new TextDecoder().decode(payload) }
  }
`

// Page side: the recovery copy as the store holds it now, read through recovery_read.
export const READ_RECOVERY_COPY = `${FRAME_CODEC}
  const copy = decodeFrame(await window.__STOWRA_HOST__.invoke('recovery_read', {}))
  return { status: copy.header.status, revision: copy.header.record?.revision ?? null, envelope: copy.text() }`

/** The workspace the recovery copy holds now (tests/shared/stored_workspace.mjs), null while there is none ready. */
export async function storedWorkspace(program) {
  const copy = await program.executeAsync(READ_RECOVERY_COPY)
  return copy.status === 'ready' ? workspaceOf(copy.envelope) : null
}
