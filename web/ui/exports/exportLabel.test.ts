import { describe, expect, it } from 'vitest'
import { translate } from '../../engine/i18n'
import { export_button_label } from './exportLabel'

describe('export_button_label', () => {
  it.each([
    { exporting: false, progress: null, want: 'Export' },
    { exporting: true, progress: null, want: 'Export' },
    { exporting: true, progress: { completed: 3, total: 12 }, want: 'Instructions 3/12' },
    { exporting: true, progress: { completed: 0, total: 0 }, want: 'Export' },
  ])('$want', ({ exporting, progress, want }) => {
    const label = export_button_label(exporting, progress)
    expect(translate('en', label.text, label.params)).toBe(want)
  })
})
