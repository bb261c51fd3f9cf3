// The GL objects a view's context holds, deleted while the context still takes calls. A closing view's
// scene is disposed only when the page is idle, after its context was already lost, so the deletions
// three.js then makes reach nothing: its buffers, textures, programs and the shadow map's 2048-pixel
// targets would stay in the lost context until the context is collected, which may be long after the
// view closed.

type Kind = 'Buffer' | 'Texture' | 'Framebuffer' | 'Renderbuffer' | 'Program' | 'Shader' | 'VertexArray' | 'Query' | 'Sampler' | 'TransformFeedback'
const KINDS: readonly Kind[] = ['Buffer', 'Texture', 'Framebuffer', 'Renderbuffer', 'Program', 'Shader', 'VertexArray', 'Query', 'Sampler', 'TransformFeedback']

type Methods = Record<string, ((...args: unknown[]) => unknown) | undefined>

export interface GlObjects {
  /** How many objects of each kind the context holds now. */
  counts(): Record<Kind, number>
  /** Unbinds and deletes every object the context made since it was followed; its methods are its own again. */
  release(): void
}

/** Follows every object the context makes from now on, and forgets those it deletes itself. */
export function follow_gl_objects(context: WebGLRenderingContext | WebGL2RenderingContext): GlObjects {
  const gl = context as unknown as Methods
  const live = new Map<Kind, Set<unknown>>(KINDS.map((k) => [k, new Set()]))
  const own = new Set<string>()
  for (const kind of KINDS) {
    const create = gl[`create${kind}`]
    const remove = gl[`delete${kind}`]
    if (typeof create !== 'function' || typeof remove !== 'function') continue
    const objects = live.get(kind)!
    gl[`create${kind}`] = (...args: unknown[]) => {
      const made = create.apply(context, args)
      if (made) objects.add(made)
      return made
    }
    gl[`delete${kind}`] = (object: unknown) => {
      objects.delete(object)
      return remove.call(context, object)
    }
    own.add(`create${kind}`).add(`delete${kind}`)
  }
  return {
    counts: () => Object.fromEntries(KINDS.map((k) => [k, live.get(k)!.size])) as Record<Kind, number>,
    release() {
      for (const name of own) delete gl[name]
      if (context.isContextLost()) return live.forEach((objects) => objects.clear())
      unbind(context)
      for (const kind of KINDS) {
        const remove = gl[`delete${kind}`]
        for (const object of live.get(kind)!) remove?.call(context, object)
        live.get(kind)!.clear()
      }
    },
  }
}

// An object still bound is deleted only once nothing binds it.
function unbind(gl: WebGLRenderingContext | WebGL2RenderingContext): void {
  gl.bindFramebuffer(gl.FRAMEBUFFER, null)
  gl.bindRenderbuffer(gl.RENDERBUFFER, null)
  gl.bindBuffer(gl.ARRAY_BUFFER, null)
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, null)
  gl.useProgram(null)
  const units = Number(gl.getParameter(gl.MAX_COMBINED_TEXTURE_IMAGE_UNITS)) || 0
  const gl2 = 'bindVertexArray' in gl ? gl : null
  for (let unit = 0; unit < units; unit++) {
    gl.activeTexture(gl.TEXTURE0 + unit)
    gl.bindTexture(gl.TEXTURE_2D, null)
    gl.bindTexture(gl.TEXTURE_CUBE_MAP, null)
    if (gl2) {
      gl2.bindTexture(gl2.TEXTURE_3D, null)
      gl2.bindTexture(gl2.TEXTURE_2D_ARRAY, null)
      gl2.bindSampler(unit, null)
    }
  }
  gl.activeTexture(gl.TEXTURE0)
  if (gl2) {
    gl2.bindVertexArray(null)
    gl2.bindBuffer(gl2.UNIFORM_BUFFER, null)
    gl2.bindFramebuffer(gl2.READ_FRAMEBUFFER, null)
    gl2.bindFramebuffer(gl2.DRAW_FRAMEBUFFER, null)
    gl2.bindTransformFeedback(gl2.TRANSFORM_FEEDBACK, null)
  }
}
