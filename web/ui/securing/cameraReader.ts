// The camera reader of the scanning dialog: ZXing's multi-format reader, loaded only when the camera is
// turned on, decoding from the rear camera into a video element until the first text or stop().
export interface CameraReader {
  stop(): void
}

export async function start_camera_reader(video: HTMLVideoElement, onText: (text: string) => void): Promise<CameraReader> {
  const { BrowserMultiFormatReader } = await import('@zxing/library')
  const reader = new BrowserMultiFormatReader()
  let stopped = false
  const stop = () => {
    if (stopped) return
    stopped = true
    reader.reset()
  }
  await reader.decodeFromConstraints({ audio: false, video: { facingMode: 'environment' } }, video, (result) => {
    if (stopped || !result) return
    stop()
    onText(result.getText())
  })
  return { stop }
}
