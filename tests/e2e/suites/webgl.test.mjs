// WebGL in the real program: the 3D plan needs a WebGL 2 context in the main web view. Under Xvfb
// that is Mesa's software renderer; the check draws one cleared frame and reads it back.
import { check, withProgram } from '../harness.mjs'

export const tests = [
  {
    name: 'the main web view gives the page a WebGL 2 context that draws',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const result = await p.executeAsync(`
          const canvas = document.createElement('canvas')
          canvas.width = 8
          canvas.height = 8
          const gl = canvas.getContext('webgl2', { preserveDrawingBuffer: true })
          if (!gl) return { context: false }
          gl.clearColor(0.2, 0.6, 0.4, 1)
          gl.clear(gl.COLOR_BUFFER_BIT)
          const pixel = new Uint8Array(4)
          gl.readPixels(4, 4, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel)
          const info = gl.getExtension('WEBGL_debug_renderer_info')
          return {
            context: true,
            pixel: Array.from(pixel),
            renderer: String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER)),
          }
        `)
        console.log(`      WebGL: ${JSON.stringify(result)}`)
        check(result.context === true, 'no WebGL 2 context in the main web view')
        const [r, g, b, a] = result.pixel
        check(Math.abs(r - 51) <= 2 && Math.abs(g - 153) <= 2 && Math.abs(b - 102) <= 2 && a === 255, `cleared pixel ${result.pixel}`)
      }),
  },
]
