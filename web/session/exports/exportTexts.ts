// Source-language texts of the notices the finished reports give.
import { msg } from '../../engine/i18n/messages'

export const EXPORT_RESULTS = Object.freeze({
  pdfDownloaded: msg('PDF-отчёт скачан'),
  pdfSaved: msg('PDF сохранён.'),
  pdfFailed: msg('Не удалось создать PDF'),
  instructionsDownloaded: msg('Инструкция по загрузке скачана'),
  instructionsFailed: msg('Не удалось создать инструкцию по загрузке'),
  labelsDownloaded: msg('Паллетные ярлыки скачаны'),
  labelsFailed: msg('Не удалось создать паллетные ярлыки.'),
  savedWithGaps: msg('PDF сохранён. Некоторые символы нельзя показать шрифтами отчёта, они отмечены «□»: {p0}'),
  downloadedWithGaps: msg('PDF скачан. Некоторые символы нельзя показать шрифтами отчёта, они отмечены «□»: {p0}'),
})
