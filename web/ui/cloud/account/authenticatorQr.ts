// The authenticator's QR code as the cloud panel shows it: 240 pixels wide, a margin of two modules and the
// middle error correction. It is drawn on the page's canvas, so the start-up hands it to the store.
import QRCode from 'qrcode'

export function drawAuthenticatorQr(uri: string): Promise<string> {
  return QRCode.toDataURL(uri, { width: 240, margin: 2, errorCorrectionLevel: 'M' })
}
