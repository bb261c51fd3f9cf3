// Page entry: zod's jitless mode first, then the boot chain.
import './planner/core/zodSetup'
import './platform/ui/tokens.css'
import { startPage } from './platform/start'

void startPage()
