// The marker for source texts that are stored or handed around before they are shown.
// It changes nothing at run time; the dictionary test's source scan reads its literal
// argument as a text that must have a dictionary entry.
export function msg<T extends string>(text: T): T {
  return text
}
