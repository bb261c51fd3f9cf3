// Names of the events the desktop host sends to the page.
export const desktopEvents = {
  closeRequested: 'desktop:close-requested',
  fileOpened: 'desktop:file-opened',
  menu: 'desktop:menu',
  cloudSession: 'desktop:cloud-session',
  credentialStatus: 'desktop:credential-status',
  vaultStatus: 'desktop:vault-status',
  secondInstance: 'desktop:second-instance',
  updateStatus: 'desktop:update-status',
} as const
