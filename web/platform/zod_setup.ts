// Switches zod to its jitless mode before any schema is used: the page's
// content security policy forbids generating code at run time.
import { z } from 'zod'

z.config({ jitless: true })
