// Source-language texts of the exports: the export menu, the result card's exports and the document
// languages.
import { msg } from '../../engine/i18n/messages'

export const EXPORT_ITEMS = Object.freeze({
  button: msg('Экспорт'),
  instructionsProgress: msg('Инструкция {p0}/{p1}'),
  loadingPlan: msg('План загрузки · PDF'),
  loadingPlanHint: msg('Схема, груз и порядок загрузки'),
  instructions: msg('Инструкция по загрузке · PDF'),
  instructionsHint: msg('Крупные схемы этапов и чек-боксы загрузки'),
  needsPlan: msg('Сначала рассчитайте текущий план.'),
  palletLabels: msg('Паллетные ярлыки · PDF'),
  palletLabelsHint: msg('Схемы, содержимое и назначенное место в транспорте'),
  company: msg('Логотип и реквизиты в PDF'),
  share: msg('Поделиться ссылкой'),
  projectJson: msg('Проект · JSON'),
  projectJsonHint: msg('Резервная копия для переноса'),
  cargoCsv: msg('Список груза · CSV'),
})

export const RESULT_EXPORTS = Object.freeze({
  heading: msg('Экспорт'),
  document: msg('Документ: {p0}'),
  documentSettings: msg('Настройки документа'),
  done: msg('Готово'),
  otherFormats: msg('Другие форматы и действия'),
})

export const DOCUMENT = Object.freeze({
  language: msg('Язык документа'),
  sameAsInterface: msg('Как в интерфейсе'),
  languageHint: msg('Язык вашего интерфейса, язык инструкции для вашей бригады.'),
  secondary: msg('Второй язык инструкции'),
  noSecondary: msg('Без второго языка'),
})

export const REPORT_STATUS = Object.freeze({
  loadingPlan: msg('Готовится план загрузки…'),
  instructions: msg('Готовится инструкция по загрузке…'),
  instructionsStage: msg('Готовится инструкция по загрузке: готово этапов {p0} из {p1}'),
  palletLabels: msg('Готовятся паллетные ярлыки…'),
  saving: msg('Сохранение «{p0}»…'),
})
