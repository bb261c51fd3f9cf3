// The calculation room: the packing runs (calculation, optimisation, axle balancing) over the store's port.
// The runs are made by the factory the start-up gives, so tests and fixtures can run them on their own workers.
import type { Calculation, CalculationHost } from '.'

/** What the runs are made from. */
export interface CalculationCore {
  deps: { calculations(host: CalculationHost): Calculation }
  /** The runs' port: the change pipeline, the view effects and the run state's member of the store. */
  calculation_host: CalculationHost
}

export const calculationRoom = {
  key: 'calculation' as const,
  create: (core: CalculationCore) => core.deps.calculations(core.calculation_host),
}
