// Joins the area files of one language ("core.json", "platform.json", …) into one map.

/** Area files by path, as `import.meta.glob` returns them. */
export type AreaFiles = Readonly<Record<string, Readonly<Record<string, string>>>>

export function merge_area_files(files: AreaFiles): ReadonlyMap<string, string> {
  const merged = new Map<string, string>()
  // Path order keeps the result independent of how the bundler lists the files;
  // the dictionary test makes sure a key shared by two areas has one translation.
  for (const path of Object.keys(files).sort()) {
    for (const [key, text] of Object.entries(files[path] ?? {})) {
      if (!merged.has(key)) merged.set(key, text)
    }
  }
  return merged
}
