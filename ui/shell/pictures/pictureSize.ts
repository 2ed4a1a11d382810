// A picture's pixel size from its header alone, read as the program reads
// it (src/lib/picture_size.cpp), and the one way the page shows a picture
// larger than it needs: drawn smaller once, so that no page holds a picture
// decoded at its full size (a 50-megapixel photo is 200 MB decoded, in the
// web process, for as long as the page shows it).

export interface PixelSize {
  width: number;
  height: number;
}

/** The program's limit: a 50-megapixel phone's photo passes. */
export const PICTURE_MAX_MEGAPIXELS = 52;
export const PICTURE_MAX_PIXELS = PICTURE_MAX_MEGAPIXELS * 1_000_000;

/** The side, in pixels, above which a shown picture is drawn smaller first. */
export const SHOWN_MAX_SIDE = 1024;

const be16 = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const be32 = (b: Uint8Array, at: number) => ((be16(b, at) << 16) >>> 0) + be16(b, at + 2);
const le16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const le24 = (b: Uint8Array, at: number) => le16(b, at) + b[at + 2] * 65536;
const le32 = (b: Uint8Array, at: number) => le24(b, at) + b[at + 3] * 16777216;

function matches(b: Uint8Array, at: number, text: string): boolean {
  if (b.length < at + text.length) return false;
  for (let i = 0; i < text.length; i++) if (b[at + i] !== text.charCodeAt(i)) return false;
  return true;
}

const sized = (width: number, height: number): PixelSize | null => (width > 0 && height > 0 ? { width, height } : null);

function pngSize(b: Uint8Array): PixelSize | null {
  if (b.length < 24 || be32(b, 8) !== 13 || !matches(b, 12, "IHDR")) return null;
  return sized(be32(b, 16), be32(b, 20));
}

function jpegSize(b: Uint8Array): PixelSize | null {
  let at = 2;
  while (at < b.length) {
    while (at < b.length && b[at] !== 0xff) at++;
    while (at < b.length && b[at] === 0xff) at++;
    if (at >= b.length) return null;
    const marker = b[at++];
    if (marker === 0x00 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
    if (marker === 0xd8 || marker === 0xd9 || marker === 0xda) return null;
    if (at + 2 > b.length) return null;
    const length = be16(b, at);
    if (length < 2) return null;
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      if (length < 7 || at + 7 > b.length) return null;
      return sized(be16(b, at + 5), be16(b, at + 3));
    }
    at += length;
  }
  return null;
}

function webpSize(b: Uint8Array): PixelSize | null {
  if (matches(b, 12, "VP8 ")) {
    if (b.length < 30 || (b[20] & 1) !== 0 || b[23] !== 0x9d || b[24] !== 0x01 || b[25] !== 0x2a) return null;
    return sized(le16(b, 26) & 0x3fff, le16(b, 28) & 0x3fff);
  }
  if (matches(b, 12, "VP8L")) {
    if (b.length < 25 || b[20] !== 0x2f) return null;
    const bits = le32(b, 21);
    return sized((bits % 16384) + 1, (Math.floor(bits / 16384) % 16384) + 1);
  }
  if (matches(b, 12, "VP8X")) {
    if (b.length < 30) return null;
    return sized(le24(b, 24) + 1, le24(b, 27) + 1);
  }
  return null;
}

/** The size the header gives, or null when it carries no readable one. */
export function pictureSize(bytes: Uint8Array): PixelSize | null {
  if (matches(bytes, 0, "\x89PNG\r\n\x1a\n")) return pngSize(bytes);
  if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return jpegSize(bytes);
  if (matches(bytes, 0, "RIFF") && matches(bytes, 8, "WEBP")) return webpSize(bytes);
  return null;
}

/** The program's refusal of a picture above the limit, the same words. */
export function tooManyPixelsMessage(size: PixelSize, qr: boolean): string {
  const shown = `${size.width} × ${size.height}`;
  return qr
    ? `Ảnh QR quá lớn (${shown} điểm ảnh). Chỉ nhận ảnh tối đa ${PICTURE_MAX_MEGAPIXELS} triệu điểm ảnh.`
    : `Ảnh quá lớn (${shown} điểm ảnh). Chỉ nhận ảnh tối đa ${PICTURE_MAX_MEGAPIXELS} triệu điểm ảnh, như ảnh chụp bằng điện thoại.`;
}

/** Whether the picture must not be decoded at all. */
export function hasTooManyPixels(bytes: Uint8Array): PixelSize | null {
  const size = pictureSize(bytes);
  return size && size.width * size.height > PICTURE_MAX_PIXELS ? size : null;
}

/**
 * The picture as the page shows it: as it is when its long side is at most
 * SHOWN_MAX_SIDE, else drawn once at that side as a PNG (the full decode is
 * dropped at once). Null for a picture above the limit, which is never
 * decoded, and for one that cannot be decoded.
 */
export async function shownPicture(bytes: Uint8Array, type: string): Promise<Blob | null> {
  const blob = new Blob([bytes as BlobPart], { type });
  const size = pictureSize(bytes);
  if (!size) return blob;
  if (size.width * size.height > PICTURE_MAX_PIXELS) return null;
  const side = Math.max(size.width, size.height);
  if (side <= SHOWN_MAX_SIDE || typeof createImageBitmap !== "function") return blob;
  const scale = SHOWN_MAX_SIDE / side;
  try {
    const bitmap = await createImageBitmap(blob, {
      resizeWidth: Math.max(1, Math.round(size.width * scale)),
      resizeHeight: Math.max(1, Math.round(size.height * scale)),
      resizeQuality: "high",
    });
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.getContext("2d")?.drawImage(bitmap, 0, 0);
    bitmap.close();
    const drawn = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
    canvas.width = 0;
    canvas.height = 0;
    return drawn;
  } catch {
    return null;
  }
}
