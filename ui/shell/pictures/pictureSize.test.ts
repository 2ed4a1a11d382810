import { describe, expect, it } from "vitest";
import { PICTURE_MAX_PIXELS, hasTooManyPixels, pictureSize, tooManyPixelsMessage } from "./pictureSize";

const be = (v: number, n: number) => Array.from({ length: n }, (_, i) => Math.floor(v / 256 ** (n - 1 - i)) % 256);
const le = (v: number, n: number) => Array.from({ length: n }, (_, i) => Math.floor(v / 256 ** i) % 256);
const padded = (b: number[]) => new Uint8Array([...b, ...new Array(Math.max(16, 64 - b.length)).fill(0)]);
const ascii = (t: string) => [...t].map((c) => c.charCodeAt(0));

const png = (w: number, h: number) =>
  padded([0x89, ...ascii("PNG\r\n\x1a\n"), 0, 0, 0, 13, ...ascii("IHDR"), ...be(w, 4), ...be(h, 4), 8, 0, 0, 0, 0]);
// An APP1 holding a thumbnail's own frame header, a stray byte, then the frame.
const jpeg = (w: number, h: number, sof = 0xc0) =>
  padded([0xff, 0xd8, 0xff, 0xe1, 0, 12, 0xff, 0xc0, 0, 11, 8, 0xff, 0xff, 0xff, 0xff, 3,
    0x00, 0xff, 0xff, sof, 0, 17, 8, ...be(h, 2), ...be(w, 2), 3]);
const riff = (chunk: string, data: number[]) => padded([...ascii("RIFF"), 0, 0, 0, 0, ...ascii("WEBP"), ...ascii(chunk), ...le(data.length, 4), ...data]);
const lossy = (w: number, h: number) => riff("VP8 ", [0x10, 0x02, 0x00, 0x9d, 0x01, 0x2a, ...le(w, 2), ...le(h, 2)]);
const lossless = (w: number, h: number) => riff("VP8L", [0x2f, ...le((w - 1) + (h - 1) * 16384, 4)]);
const extended = (w: number, h: number) => riff("VP8X", [0x10, 0, 0, 0, ...le(w - 1, 3), ...le(h - 1, 3)]);

// 8000 × 6500 is the limit, 52,000,000 pixels; 5311 × 9791 one pixel more.
describe("pictureSize", () => {
  it.each([
    ["PNG", png],
    ["JPEG", jpeg],
    ["progressive JPEG", (w: number, h: number) => jpeg(w, h, 0xc2)],
    ["lossy WebP", lossy],
    ["lossless WebP", lossless],
    ["extended WebP", extended],
  ])("%s: the header's size, refused one pixel above the limit", (_, make) => {
    expect(8000 * 6500).toBe(PICTURE_MAX_PIXELS);
    expect(pictureSize(make(8000, 6500))).toEqual({ width: 8000, height: 6500 });
    expect(hasTooManyPixels(make(8000, 6500))).toBeNull();
    expect(hasTooManyPixels(make(5311, 9791))).toEqual({ width: 5311, height: 9791 });
  });

  it("reads the largest sizes each header can say", () => {
    expect(pictureSize(png(20000, 20000))).toEqual({ width: 20000, height: 20000 });
    expect(pictureSize(jpeg(65535, 65535))).toEqual({ width: 65535, height: 65535 });
    expect(pictureSize(extended(16777216, 16777216))).toEqual({ width: 16777216, height: 16777216 });
    expect(pictureSize(lossless(16384, 16384))).toEqual({ width: 16384, height: 16384 });
  });

  it("gives no size for a header it cannot read", () => {
    for (const bytes of [
      new Uint8Array([0x89, ...ascii("PNG\r\n\x1a\n")]),
      new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0x11, 0x11]),
      new Uint8Array([0xff, 0xd8, 0xff, 0xda, 0, 2]), // data before any frame
      padded([...ascii("RIFF"), 0, 0, 0, 0, ...ascii("WEBP")]),
      padded(ascii("GIF89a")),
    ])
      expect(pictureSize(bytes)).toBeNull();
  });

  it("says the limit in the refusal, as the program does", () => {
    expect(tooManyPixelsMessage({ width: 20000, height: 20000 }, false)).toBe(
      "Ảnh quá lớn (20000 × 20000 điểm ảnh). Chỉ nhận ảnh tối đa 52 triệu điểm ảnh, như ảnh chụp bằng điện thoại.");
    expect(tooManyPixelsMessage({ width: 20000, height: 20000 }, true)).toBe(
      "Ảnh QR quá lớn (20000 × 20000 điểm ảnh). Chỉ nhận ảnh tối đa 52 triệu điểm ảnh.");
  });
});
