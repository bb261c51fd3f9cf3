import { describe, expect, it } from 'vitest'
import type { LanguageCode } from '../../engine/core/model'
import { normalise_millimetres } from './millimetres'

describe('normalise_millimetres', () => {
  it.each<[LanguageCode, string, string]>([
    ['de', 'Box 1.250 mm lang', 'Box 125 см lang'],
    ['en', 'a 1,250 mm crate', 'a 125 см crate'],
    ['en', '12,5 mm', '1.25 см'],
    ['de', '12,5 mm', '1.25 см'],
    ['fr', '12,5 millimètres', '1.25 см'],
    ['es', '1.250 milímetros', '125 см'],
    ['en', '1.250 mm', '0.125 см'],
    ['ru', '2 400 мм и 600мм', '240 см и 60 см'],
    ['zh-CN', '长 1,200毫米', '长 120 см'],
    ['en', '1\u202F200 MM', '120 см'],
    ['en', '5 mmHg', '5 mmHg'],
    ['de', '1,234.5 mm', '1,234.5 mm'],
    ['en', 'v1.5 mm', 'v0.15 см'],
    ['en', '1.5.5 mm', '1.5.5 mm'],
    ['en', '100 millimeters and 7 millimetres', '10 см and 0.7 см'],
    ['en', 'no numbers here', 'no numbers here'],
  ])('%s: %s', (language, message, expected) => {
    expect(normalise_millimetres(message, language)).toBe(expected)
  })
})
