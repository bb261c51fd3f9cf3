// The name a project is shown with: the program's own names follow the interface language.
import { NEW_PROJECT_NAME, SAMPLE_PROJECT_NAME, TRAINING_PROJECT_NAME } from './records'
import { reverse_lookup, translate_current } from '../i18n'

const SEED_NAMES: readonly string[] = [NEW_PROJECT_NAME, TRAINING_PROJECT_NAME, SAMPLE_PROJECT_NAME]

/**
 * The name a project is shown with on every screen: the program's own names (a new project, the demo)
 * are stored in the language they were made in and read in the current one; a name the user gave is
 * shown as typed, even when it happens to be a word the dictionaries know.
 */
export function project_display_name(name: string): string {
  const { key } = reverse_lookup(name.trim())
  return SEED_NAMES.includes(key) ? translate_current(key) : name
}
