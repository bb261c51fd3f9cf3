// Source-language texts of the cargo table import and export; translated when shown.
import { msg } from '../i18n/messages'

export const TABLE_TOO_BIG_BYTES = msg('Таблица должна быть меньше 10 МБ')
export const TABLE_TYPE_UNSUPPORTED = msg('Поддерживаются файлы .xlsx и .csv')
export const XLSX_NO_SHEETS = msg('В файле Excel нет листов')
export const XLSX_TOO_LARGE = msg('Таблица слишком большая (до 500 строк и 100 столбцов)')
export const TABLE_NO_CARGO = msg('В таблице нет грузов')
export const TABLE_UNIT_COLUMNS_TWICE = msg('Для одного поля указано несколько столбцов с разными единицами. Оставьте один столбец.')
export const TABLE_COLUMN_MISSING = msg('Нет столбца {p0}. Скачайте шаблон.')
export const TABLE_TOO_MANY_ROWS = msg('В таблице допускается не более 500 строк')
export const ROW_UNKNOWN_SHAPE = msg('Строка {p0}: неизвестная форма «{p1}»')
export const YES_NO_EXPECTED = msg('Ожидается да/нет, получено «{p0}»')
export const ROW_CYLINDER_KIND = msg('Строка {p0}: тип цилиндра ведро/рулон (bucket/roll)')
export const ROW_ROTATION = msg('Строка {p0}: поворот horizontal/all')
export const ROW_MASS_CENTER_PARTIAL = msg('Строка {p0}: для центра тяжести нужны все три координаты')
export const CSV_UNCLOSED_QUOTE = msg('CSV: незакрытая кавычка')
export const CSV_NOT_UTF8 = msg('Файл CSV сохранён не в кодировке UTF-8. Сохраните его из таблицы как «CSV UTF-8» и загрузите снова.')
export const TABLE_READ_FAILED = msg('Не удалось прочитать таблицу')

// The workbook guard: an Excel file is a zip archive and is checked before any library unpacks it.
export const XLSX_DAMAGED = msg('Файл Excel повреждён или не поддерживается')
export const XLSX_UNPACKS_TOO_LARGE = msg('Файл Excel распаковывается больше чем в 100 МБ; такую таблицу нельзя прочитать')
export const XLSX_SUSPICIOUS_COMPRESSION = msg('Файл Excel сжат неправдоподобно сильно и не будет прочитан')
