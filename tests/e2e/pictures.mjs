// Real, small PNG pictures for the tests and the benchmark: a gradient of
// the given size, compressed with zlib (PNG's own compression).
import zlib from "node:zlib";

const table = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A PNG of width × height; `noise` (0 to 255) makes it compress less, so it weighs more. */
export function pngPicture(width, height, { red = 40, noise = 0, seed = 1 } = {}) {
  let state = seed;
  const random = () => ((state = (state * 1103515245 + 12345) >>> 0) >>> 24);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; x++) {
      const at = row + 1 + x * 3;
      const jitter = noise ? random() % noise : 0;
      rows[at] = (red + jitter) & 0xff;
      rows[at + 1] = ((x * 255) / width + jitter) & 0xff;
      rows[at + 2] = ((y * 255) / height) & 0xff;
    }
  }
  return pngFile(width, height, 2, zlib.deflateSync(rows)); // truecolour
}

/** A PNG file of 8-bit samples of the colour type, its pixels already compressed. */
function pngFile(width, height, colourType, compressed) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = colourType;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", compressed),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/**
 * A valid grey PNG of width × height, all black: a few hundred KB that
 * decode to width × height pixels (20000 × 20000: 388 KB, 400 million
 * pixels). Compressed row by row, so the rows are never held at once.
 */
export async function greyPngPicture(width, height) {
  const deflate = zlib.createDeflate({ level: 9 });
  const parts = [];
  deflate.on("data", (d) => parts.push(d));
  const done = new Promise((resolve, reject) => deflate.on("end", resolve).on("error", reject));
  const row = Buffer.alloc(width + 1); // filter byte 0, then the grey samples
  const rows = Buffer.alloc(row.length * Math.min(height, 64));
  for (let y = 0; y < height; y += 64) {
    const n = Math.min(64, height - y);
    if (!deflate.write(n === 64 ? rows : rows.subarray(0, n * row.length))) await new Promise((r) => deflate.once("drain", r));
  }
  deflate.end();
  await done;
  return pngFile(width, height, 0, Buffer.concat(parts)); // grey
}
