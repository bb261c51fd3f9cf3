// Puts a text on the system clipboard. The page asks only in answer to a click, which is what the web view's
// clipboard needs; a refusal resolves false, so that the caller can offer the text to copy by hand.
export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text)
    return true
  } catch {
    return false
  }
}
