import { describe, expect, it } from 'vitest'
import { jpegOf } from '../../tests/support/nodeCanvas'
import { text_import_document, validate_import_document, type ImportPage } from './importDocument'

const INVALID = 'Документ слишком большой или в нём нет читаемых страниц.'
const jpeg = (width: number, height: number) => `data:image/jpeg;base64,${Buffer.from(jpegOf(width, height)).toString('base64')}`
const doc = (pages: ImportPage[]) => ({ name: 'list.pdf', kind: 'pdf', pages })

describe('validate_import_document', () => {
  it('keeps a document within every bound', () => {
    const pages = [{ page: 1, text: 'Crate 120 x 80' }, { page: 3, text: '', imageDataUrl: jpeg(1280, 900) }]
    expect(validate_import_document(doc(pages)).pages).toEqual(pages)
  })

  it.each([
    { name: 'repeated page numbers', pages: [{ page: 2, text: 'a' }, { page: 2, text: 'b' }] },
    { name: 'no readable page', pages: [{ page: 1, text: '  \n ' }] },
    { name: 'more text than 100,000 characters', pages: [{ page: 1, text: 'a'.repeat(60_000) }, { page: 2, text: 'a'.repeat(40_001) }] },
    { name: 'seven images', pages: Array.from({ length: 7 }, (_, i) => ({ page: i + 1, text: '', imageDataUrl: jpeg(10, 10) })) },
    { name: 'an image longer than 1280 pixels', pages: [{ page: 1, text: '', imageDataUrl: jpeg(1281, 10) }] },
    { name: 'an image that is no JPEG', pages: [{ page: 1, text: '', imageDataUrl: 'data:image/jpeg;base64,iVBORw0KGgo=' }] },
    { name: 'an extra member', pages: [{ page: 1, text: 'a', note: 'x' } as ImportPage] },
  ])('refuses $name', ({ pages }) => {
    expect(() => validate_import_document(doc(pages))).toThrow(INVALID)
  })
})

describe('text_import_document', () => {
  it.each([
    { text: ' \n', error: 'Введите или продиктуйте описание груза.' },
    { text: 'a'.repeat(100_001), error: 'Текст слишком длинный. Разделите его на части.' },
  ])('refuses $error', ({ text, error }) => {
    expect(() => text_import_document(text)).toThrow(error)
  })

  it('makes one text page', () => {
    expect(text_import_document('3 crates 120x80x90')).toEqual({ name: 'text', kind: 'text', pages: [{ page: 1, text: '3 crates 120x80x90' }] })
  })
})
