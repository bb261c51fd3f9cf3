// What the panels read of the cloud's failures and flags: the error kinds a cloud intent rejects with and
// the sticky "update the app" flag. The panels import them from here, never from the cloud services.
export { CloudError, isAbortError, SessionSupersededError } from '../../host/services/cloud/cloudError'
export { is_client_update_required, on_client_update_required } from '../../host/services/cloud/clientUpdate'
export type { CloudSessionValue, CloudRole } from '../../host/services/cloud/cloudSessionValue'
