import { describe, expect, it } from 'vitest'
import { CloudError } from '../../../host/contract/cloudError'
import { shareFailureMessage, DAILY_LINK_LIMIT, INVALID_SHARE_URL, LINKS_FAILED, PASSWORD_UNCONFIGURED, SIGN_IN_AGAIN, UPDATE_TO_MANAGE_LINKS } from '../../../session/cloudShare/shareTexts'
import { ShareError } from '../../../session/cloudShare/sharePasswordProof'
import { copiesFailureMessage } from './copiesTexts'
import { english } from '../../../tests/support/english'

describe('the cloud panel failure line', () => {
  it.each([
    { error: new CloudError(502, 'invalid_personal_space'), want: 'Could not connect personal cloud. Local projects have been preserved.' },
    { error: new CloudError(403, 'mfa_step_up_required'), want: 'Verify your second factor to continue.' },
    { error: new CloudError(409, 'session_refreshed_retry'), want: 'Your session was refreshed. Try the action again: no changes were saved and no charge was made.' },
    { error: new CloudError(409, 'local_changed'), want: 'Local data changed during download. Try opening the cloud copy again.' },
    { error: new CloudError(409, 'personal_ai_pending'), want: 'The AI is still responding to the previous message.' },
    { error: new CloudError(409, 'conflict'), want: 'The cloud copy changed. Save a local JSON backup and load the cloud version before saving again.' },
    { error: new CloudError(401, 'unauthorized'), want: 'Your cloud session expired. Sign in again.' },
    { error: new CloudError(403, 'forbidden'), want: 'You do not have permission for this action in this organization.' },
    { error: new CloudError(429, 'quota'), want: 'The daily cloud limit has been reached. Try later; there are no extra charges.' },
    { error: new CloudError(413, 'size'), want: 'The workspace exceeds the cloud storage limit.' },
    { error: new CloudError(0, 'network'), want: 'The cloud operation failed. Local data is preserved; there is no automatic retry.' },
    { error: new Error('boom'), want: 'The cloud operation failed. Local data is preserved; there is no automatic retry.' },
  ])('$error.message → $want', ({ error, want }) => {
    expect(english(copiesFailureMessage(error))).toBe(want)
  })
})

describe('the plan links failure line', () => {
  it.each([
    { error: new CloudError(426, 'client_update_required'), want: UPDATE_TO_MANAGE_LINKS },
    { error: new CloudError(429, 'quota_daily'), want: DAILY_LINK_LIMIT },
    { error: new CloudError(503, 'share_password_unconfigured'), want: PASSWORD_UNCONFIGURED },
    { error: new CloudError(503, 'share_password_unavailable'), want: PASSWORD_UNCONFIGURED },
    { error: new CloudError(401, 'unauthorized'), want: SIGN_IN_AGAIN },
    { error: new ShareError(INVALID_SHARE_URL), want: INVALID_SHARE_URL },
    { error: new CloudError(500, 'internal'), want: LINKS_FAILED },
    { error: new TypeError('x'), want: LINKS_FAILED },
  ])('$error.message', ({ error, want }) => {
    expect(shareFailureMessage(error).text).toBe(want)
  })
})
