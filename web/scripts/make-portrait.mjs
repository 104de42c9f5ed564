// Draws the brand image, a page with a quill across it, as a 96 x 96 RGBA PNG.
// Run with `npm run portrait`; the output is committed under public/.
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

const SIZE = 96;
const SAMPLES = 4; // per axis, for smooth edges

const colour = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
const ACCENT = colour("#304f3f");
const PAPER = colour("#fdfdfb");
const FOLD = colour("#dde1da");
const RULE = colour("#c7dac9");
const VANE = colour("#bdd8c3");
const INK = colour("#202522");

function inRoundedSquare(x, y, left, top, size, radius) {
  const cx = Math.min(Math.max(x, left + radius), left + size - radius);
  const cy = Math.min(Math.max(y, top + radius), top + size - radius);
  return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2;
}

const PAGE = { left: 25, top: 19, right: 65, bottom: 77, fold: 13 };

function pageLayer(x, y) {
  const { left, top, right, bottom, fold } = PAGE;
  if (x < left || x > right || y < top || y > bottom) return null;
  const intoCorner = x - (right - fold) + (top + fold - y);
  if (intoCorner > fold) return null;
  if (x >= right - fold && y <= top + fold && intoCorner >= 0) return FOLD;
  const ruled = [38, 47, 56, 65].some((line, i) => y >= line && y <= line + 2.5 && x >= left + 7 && x <= right - (i === 3 ? 17 : 8));
  return ruled ? RULE : PAPER;
}

// The quill runs from its nib at the lower left to its crown at the upper right.
const NIB = [40, 74];
const CROWN = [80, 15];
const AXIS = [CROWN[0] - NIB[0], CROWN[1] - NIB[1]];
const LENGTH = Math.hypot(AXIS[0], AXIS[1]);

function quillLayer(x, y) {
  const dx = x - NIB[0];
  const dy = y - NIB[1];
  const along = (dx * AXIS[0] + dy * AXIS[1]) / LENGTH;
  const across = (dx * AXIS[1] - dy * AXIS[0]) / LENGTH;
  const t = along / LENGTH;
  if (t < 0 || t > 1) return null;
  if (Math.abs(across) <= 1.1 && t < 0.92) return INK;
  if (t < 0.22) return null;
  const u = (t - 0.22) / 0.78;
  const half = 9.5 * Math.sin(Math.PI * u) ** 0.7 * (across > 0 ? 1 : 0.72);
  return Math.abs(across) <= half ? VANE : null;
}

function sample(x, y) {
  if (!inRoundedSquare(x, y, 4, 4, 88, 20)) return null;
  return quillLayer(x, y) ?? pageLayer(x, y) ?? ACCENT;
}

function pixel(px, py) {
  const sum = [0, 0, 0, 0];
  for (let sy = 0; sy < SAMPLES; sy++) {
    for (let sx = 0; sx < SAMPLES; sx++) {
      const rgb = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES);
      if (!rgb) continue;
      sum[0] += rgb[0];
      sum[1] += rgb[1];
      sum[2] += rgb[2];
      sum[3] += 1;
    }
  }
  if (sum[3] === 0) return [0, 0, 0, 0];
  return [sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], (255 * sum[3]) / SAMPLES ** 2].map(Math.round);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

const rows = Buffer.alloc(SIZE * (1 + SIZE * 4));
for (let y = 0; y < SIZE; y++) {
  const row = y * (1 + SIZE * 4);
  for (let x = 0; x < SIZE; x++) rows.set(pixel(x, y), row + 1 + x * 4);
}

const header = Buffer.alloc(13);
header.writeUInt32BE(SIZE, 0);
header.writeUInt32BE(SIZE, 4);
header.set([8, 6, 0, 0, 0], 8);

const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk("IHDR", header),
  chunk("IDAT", deflateSync(rows, { level: 9 })),
  chunk("IEND", Buffer.alloc(0)),
]);
writeFileSync(new URL("../public/portrait.png", import.meta.url), png);
