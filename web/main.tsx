// Page entry: zod's jitless mode first, then the boot chain.
import './platform/zod_setup'
import { startPage } from './platform/start'

void startPage()
