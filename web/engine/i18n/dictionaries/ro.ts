// The ro dictionary: every area file of web/assets/i18n/ro, loaded as one chunk.
/// <reference types="vite/client" />
import { merge_area_files } from '../merge'

export default merge_area_files(import.meta.glob<Record<string, string>>('../../../assets/i18n/ro/*.json', { eager: true, import: 'default' }))
