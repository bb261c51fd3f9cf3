import { describe, expect, it } from 'vitest'
import { listenForOpenedFiles, type RefusedFile } from './fileOpened'

const descriptor = { ref: 'h1', displayName: 'plan.stowra', size: 10, digest: 'a'.repeat(64), modifiedAt: null, kind: 'stowra' }

describe('files handed over from outside', () => {
  it.each([
    { name: 'an opened file goes to the opener', payload: { descriptor, source: 'association' }, opened: 1, refused: [] },
    {
      name: 'a refused file is named with its reason',
      payload: { refused: { name: 'big.stowra', code: 'file_too_large', limitBytes: 78_643_200 }, source: 'association' },
      opened: 0,
      refused: [{ name: 'big.stowra', code: 'file_too_large', limitBytes: 78_643_200 }],
    },
    { name: 'a refusal without a code is ignored', payload: { refused: { name: 'x.stowra' }, source: 'association' }, opened: 0, refused: [] },
    { name: 'anything else is ignored', payload: { hello: 1 }, opened: 0, refused: [] },
  ])('$name', ({ payload, opened, refused }) => {
    let deliver: (payload: unknown) => void = () => undefined
    const seen: { opened: number; refused: RefusedFile[] } = { opened: 0, refused: [] }
    listenForOpenedFiles(
      { subscribeFileOpened: (listener) => ((deliver = listener), () => undefined) },
      () => (seen.opened += 1),
      (file) => seen.refused.push(file),
    )
    deliver(payload)
    expect(seen).toEqual({ opened, refused })
  })
})
