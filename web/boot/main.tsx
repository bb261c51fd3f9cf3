// Page entry: zod's jitless mode first, then the boot chain.
import '../engine/core/zodSetup'
import '../ui/kit/tokens.css'
import { startPage } from './start'

void startPage()
