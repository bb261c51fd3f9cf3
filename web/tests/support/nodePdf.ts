// The PDF library as Node loads it, for tests that read real PDFs.

// pdf.js expects Promise.withResolvers, which Node 20 lacks.
interface WithResolvers {
  withResolvers?: () => unknown
}
;(Promise as WithResolvers).withResolvers ??= () => {
  let resolve: unknown
  let reject: unknown
  const promise = new Promise((a, b) => {
    resolve = a
    reject = b
  })
  return { promise, resolve, reject }
}

// And ArrayBuffer.prototype.transferToFixedLength, which Node 20 lacks too: without it every page after
// the first waits forever on its fonts.
interface Transferable {
  transferToFixedLength?: (this: ArrayBuffer, length?: number) => ArrayBuffer
}
;(ArrayBuffer.prototype as Transferable).transferToFixedLength ??= function (this: ArrayBuffer, length?: number) {
  const moved = structuredClone(this, { transfer: [this] })
  if (length === undefined || length === moved.byteLength) return moved
  const resized = new ArrayBuffer(length)
  new Uint8Array(resized).set(new Uint8Array(moved, 0, Math.min(length, moved.byteLength)))
  return resized
}

export const loadNodePdf = () => import('pdfjs-dist/legacy/build/pdf.mjs')
