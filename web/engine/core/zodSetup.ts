// zod runs without generated code: the page's content security policy forbids eval, and workers share the setting.
import { z } from 'zod'

z.config({ jitless: true })

export { z }
