// Whether this web view can give the scene a WebGL 2 context (three.js draws with nothing less). The
// answer is asked for once per page: every probe makes a whole context of its own, and a page that opens
// and closes views again and again would otherwise make one more each time.

let known: boolean | undefined

function probe(): boolean {
  try {
    const canvas = document.createElement('canvas')
    canvas.width = 1
    canvas.height = 1
    const gl = canvas.getContext('webgl2')
    if (!gl) return false
    gl.getExtension('WEBGL_lose_context')?.loseContext()
    return true
  } catch {
    return false
  }
}

export function webgl_available(): boolean {
  known ??= probe()
  return known
}
