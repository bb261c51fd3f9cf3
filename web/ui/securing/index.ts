export { ScanUnitDialog, type ScanUnitDialogProps } from './ScanUnitDialog'
export { SecuringPanel, type SecuringPanelProps } from './SecuringPanel'
export { UnitCodesPanel, type UnitCodesPanelProps } from './UnitCodesPanel'
export { UnitIdentifierBadge } from './UnitIdentifierBadge'
