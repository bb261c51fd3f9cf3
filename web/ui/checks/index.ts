// The checks tab, the optimisation and axle balancing reviews and the history dialog: props-driven views.
export { ChecksTab, ChecksTabLabel, type ChecksTabProps } from './ChecksTab'
export { OptimisationReview, AxleBalanceReview, type OptimisationReviewProps, type AxleReviewProps } from './ReviewDialogs'
export { HistoryDialog, type HistoryDialogProps } from './HistoryDialog'
export { checks_attention } from './view'
