// Types of woff2.mjs.
export function woff2ToTtf(input: Uint8Array | ArrayBuffer): Uint8Array
