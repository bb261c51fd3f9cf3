// Drives the autosave benchmark page in Debian's Chromium on a scripted host; the page answers
// recovery_commit itself (page.ts). Prints one JSON line: medians of 5 rounds after a warm-up.
import { driveBenchPage } from '../shared/drive_page.mjs'

const pick = await driveBenchPage(import.meta.dirname)
console.log(
  JSON.stringify({
    commitToRequestMs: pick('commitToRequestMs'),
    longestTaskMs: pick('longestTaskMs'),
    untilRequestTaskMs: pick('untilRequestTaskMs'),
    afterRequestTaskMs: pick('afterRequestTaskMs'),
    snapshotBytes: pick('snapshotBytes'),
    longNotes7MBCommitMs: pick('longNotes7MBCommitMs'),
    longNotes7MBLongestTaskMs: pick('longNotes7MBLongestTaskMs'),
    longNotesBytes: pick('longNotesBytes'),
  }),
)
