// The personal AI key settings on the built page with a scripted host: what the form refuses before any
// call, what it sends, how it follows the status the host reports, and the stale-record notice.
import assert from 'node:assert/strict'
import { credentialStatus, healthyHost, vaultStatus } from './host_tables.js'

const KEY = 'sk-or-v1-browserTestKey_0123'
// Successive commits of the recovery copy, each answered with the next revision.
const commits = Array.from({ length: 20 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))
const hostWith = (answers = {}) => healthyHost({ recovery_commit: commits, ...answers })
const remembered = { ...credentialStatus, configured: true, storage: 'vault', label: 'sk-or-v1-…0123' }

async function openKeySettings(page) {
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
  // The toolbar with the personal AI shows in the full mode.
  await page.getByRole('button', { name: 'Full mode' }).click()
  await page.getByRole('button', { name: 'Personal AI' }).click()
  return page.getByRole('dialog', { name: 'Personal AI' })
}

// The key form sits in the assistant's settings, which fold away once a key is set.
async function showSettings(dialog) {
  await dialog.getByRole('button', { name: 'Settings', exact: true }).click()
}

export default [
  {
    name: 'refuses a key of the wrong form before any call, and empties the field',
    host: hostWith(),
    query: '?lang=en',
    timeout: 60_000,
    run: async ({ page, host }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      const dialog = await openKeySettings(page)
      const field = dialog.getByLabel('Paste the key')
      // Without a key the dialog opens where the key goes, and its limits are named.
      await page.waitForFunction(() => document.activeElement?.getAttribute('name') === 'openrouter-key')
      await dialog.getByRole('group', { name: 'Reply length, tokens' }).getByRole('button', { name: '2048', pressed: true }).waitFor()
      await page.screenshot({ path: '/tmp/stowra-assistant-key-settings.png' })
      assert.equal(await dialog.getByRole('button', { name: 'Save key' }).isDisabled(), true)
      for (const wrong of ['sk-or-v1-short', `  ${KEY}${'x'.repeat(501 - KEY.length - 2)}`]) {
        await field.fill(wrong)
        await dialog.getByRole('button', { name: 'Save key' }).click()
        await dialog.getByText('The key must start with sk-or-v1-').waitFor()
        assert.equal(await field.getAttribute('aria-invalid'), 'true')
        assert.equal(await field.inputValue(), '')
      }
      assert.deepEqual(await host.calls('credential_set'), [])
    },
  },
  {
    name: 'sends a key with surrounding spaces trimmed, remembered when asked, and shows the status the host reports',
    host: hostWith({ credential_set: { reply: { ok: true, value: remembered } } }),
    query: '?lang=en',
    timeout: 60_000,
    run: async ({ page, host }) => {
      const dialog = await openKeySettings(page)
      await dialog.getByText('No OpenRouter key set').waitFor()
      await dialog.getByLabel('Paste the key').fill(`  ${KEY}  `)
      await dialog.getByLabel("Remember in the system's secure storage").check()
      await dialog.getByRole('button', { name: 'Save key' }).click()
      // A saved key folds the settings away; opened again, they show what the host reported.
      await showSettings(dialog)
      await dialog.getByText("The key is saved in the system's storage").waitFor()
      await dialog.getByText('sk-or-v1-…0123').waitFor()
      assert.deepEqual((await host.calls('credential_set')).map((c) => c.args), [{ input: { provider: 'openrouter', secret: KEY, remember: true } }])
      assert.equal(await dialog.getByLabel('Replace key').inputValue(), '')
      assert.equal(await dialog.getByLabel("Remember in the system's secure storage").isChecked(), false)
    },
  },
  {
    name: 'offers no remembering on a store that forgets at exit, and shows a refused save with its message',
    host: hostWith({
      credential_status: { reply: { ...credentialStatus, vault: { ...vaultStatus, backend: 'memory', persistent: false } } },
      credential_set: { reply: { ok: false, error: { code: 'vault_locked' } } },
    }),
    query: '?lang=en',
    timeout: 60_000,
    run: async ({ page }) => {
      const dialog = await openKeySettings(page)
      assert.equal(await dialog.getByLabel("Remember in the system's secure storage").isDisabled(), true)
      await dialog.getByText("Unavailable: the system's storage cannot take the key right now.").waitFor()
      await dialog.getByLabel('Paste the key').fill(KEY)
      await dialog.getByRole('button', { name: 'Save key' }).click()
      await dialog.getByText("The system's storage is locked. Unlock it and try again.").waitFor()
    },
  },
  {
    name: 'asks before deleting the key, and repeats a removal the store left behind only once it is unlocked',
    host: hostWith({
      credential_status: { reply: { ...remembered, staleVaultRecord: 'unprotected', vault: { ...vaultStatus, state: 'locked' } } },
      credential_remove: { reply: { ok: true, value: { ...credentialStatus } } },
      vault_status: { reply: vaultStatus },
    }),
    query: '?lang=en',
    timeout: 60_000,
    run: async ({ page, host }) => {
      const dialog = await openKeySettings(page)
      await showSettings(dialog)
      await dialog.getByText('The old key record could not be removed from the system store.', { exact: false }).waitFor()
      assert.equal(await dialog.getByRole('button', { name: 'Repeat the removal' }).isDisabled(), true)
      await dialog.getByRole('button', { name: 'Delete key' }).click()
      const confirm = dialog.getByRole('group', { name: 'Confirm key deletion' })
      await confirm.getByRole('button', { name: 'Do not delete' }).click()
      assert.equal(await dialog.getByRole('button', { name: 'Delete key' }).evaluate((b) => b === document.activeElement), true)
      assert.deepEqual(await host.calls('credential_remove'), [])
      await dialog.getByRole('button', { name: 'Delete key' }).click()
      await confirm.getByRole('button', { name: 'Yes, delete the key' }).click()
      await dialog.getByText('No OpenRouter key set').waitFor()
      assert.equal(await host.callCount('credential_remove'), 1)
    },
  },
]
