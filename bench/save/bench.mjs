// Drives the save benchmark page in Debian's Chromium on a scripted host; the page answers file_save and
// recovery_commit itself at once. Prints one JSON line: medians of 5 rounds after a warm-up.
import { driveBenchPage } from '../shared/drive_page.mjs'

const pick = await driveBenchPage(import.meta.dirname)
console.log(JSON.stringify({ save31MBMs: pick('saveMs'), longestTaskMs: pick('longestTaskMs'), fileBytes: pick('fileBytes') }))
