// What the studio's browser tests and its benchmark share: Debian's Chromium
// driven by playwright-core (never a downloaded browser), the page opened
// from its file, files handed to it, its downloads, and the command-line
// programs of the host build to compare with.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");

const skipStatus = 77;

// A run that cannot go on for want of a tool: the runner reports it as
// skipped, naming what is missing, once the browser and the files are
// cleaned up.
class Skipped extends Error {}
const skip = (why) => {
  throw new Skipped("skipped: " + why);
};
// Ends a run that failed with `error`: 77 (skipped) or 1.
const end = (name, error) => {
  if (error instanceof Skipped) {
    console.log(error.message);
    process.exit(skipStatus);
  }
  console.error(name + ": FAILED\n" + (error.stack || error));
  process.exit(1);
};

// The first of the names that is a program on the PATH.
const onPath = (names) => {
  for (const name of names) {
    if (name.includes("/")) {
      if (fs.existsSync(name)) return name;
      continue;
    }
    for (const dir of (process.env.PATH || "").split(":")) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
};

const loadPlaywright = () => {
  try {
    return require(path.join(__dirname, "..", "node_modules", "playwright-core"));
  } catch (e) {
    skip("playwright-core is missing: run scripts/setup web (npm ci in web/)");
  }
};

// Chromium as Debian installs it: the one given, or the headless shell or
// chromium on the PATH.
const findChromium = (given) => {
  const found = onPath([given, process.env.TARVOLIN_CHROMIUM, "chromium-headless-shell", "chromium"].filter(Boolean));
  if (!found) skip("Chromium is missing: install chromium-headless-shell (scripts/setup web)");
  return found;
};

const temporaryFolder = (name) => fs.mkdtempSync(path.join(os.tmpdir(), "tarvolin-studio-" + name + "-"));

// Opens the page in a fresh browser. `url` defaults to the page's file;
// `init` is a script run in the page before its own.
const openStudio = async ({ page: pagePath, chromium: chromiumPath, url, init }) => {
  const { chromium } = loadPlaywright();
  const browser = await chromium.launch({ executablePath: findChromium(chromiumPath) });
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 } });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = [];
  const requests = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("request", (r) => requests.push(r.url()));
  await page.goto(url || "file://" + path.resolve(pagePath));
  await page.waitForSelector("body[data-ready=yes]", { timeout: 15000 });
  return { browser, page, errors, requests };
};

// Waits until the page shows the answer to its newest request: the
// cartridge built (or not) and checked.
const settled = async (page, timeout = 30000) => {
  await page.waitForFunction(() => {
    const s = window.studio;
    return s.pending === 0 && s.settled === s.request;
  }, null, { timeout });
};

// After files are given to Open or dropped: where the page asks whether
// they replace the list or are added to it, answers `choice` ("replace",
// "add" or "cancel").
const answerOpen = async (page, choice = "replace") => {
  await page.waitForFunction(() => document.getElementById("open-choice").open || window.studio.pending === 0);
  if (await page.evaluate(() => document.getElementById("open-choice").open))
    await page.click("#open-choice button[value=" + choice + "]");
};

// Clicks a download button and returns the bytes it saves and its file name.
const download = async (page, selector) => {
  const [d] = await Promise.all([page.waitForEvent("download"), page.click(selector)]);
  const file = await d.path();
  return { name: d.suggestedFilename(), bytes: fs.readFileSync(file) };
};

// A binary-load file: segments [{at, bytes}], then a run segment when `run`
// is given.
const xex = (segments, run) => {
  const parts = [Buffer.from([0xff, 0xff])];
  const segment = (at, bytes) => {
    const end = at + bytes.length - 1;
    parts.push(Buffer.from([at & 0xff, at >> 8, end & 0xff, end >> 8]), Buffer.from(bytes));
  };
  for (const s of segments) segment(s.at, s.bytes);
  if (run !== undefined) segment(0x02e0, [run & 0xff, run >> 8]);
  return Buffer.concat(parts);
};

// A program of `size` bytes (12 at the least) that starts at $2000 and
// loops there; its data is a sequence that `mark` starts, so that programs
// differ and packing makes them no shorter. A large one loads segments of
// up to 32 KB into $2000.. again and again. With `fill`, the data is that
// byte throughout instead, which packs well.
const program = (size, mark, fill) => {
  const segments = [];
  let x = (mark * 2654435761) >>> 0;
  for (let left = size - 2 - 6; left > 0;) {
    const length = Math.min(0x8000, left - 4);
    const data = Buffer.alloc(Math.max(3, length));
    for (let i = 0; i < data.length; i++) {
      x = (Math.imul(x, 1103515245) + 12345) >>> 0;
      data[i] = fill === undefined ? x >>> 24 : fill;
    }
    data[0] = 0x4c;  // JMP $2000
    data[1] = 0x00;
    data[2] = 0x20;
    segments.push({ at: 0x2000, bytes: data });
    left -= 4 + data.length;
  }
  return xex(segments, 0x2000);
};

const crcTable = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();
const crc32 = (bytes) => {
  let c = -1;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
};

// A PNG file of an RGB picture: rgb(x, y) gives [r, g, b].
const png = (width, height, rgb) => {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits a sample
  header[9] = 2;  // RGB
  const raw = Buffer.alloc(height * (1 + width * 3));
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) raw.set(rgb(x, y), y * (1 + width * 3) + 1 + x * 3);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
};

// The host build's programs, for comparing with what the command line does.
const hostTool = (folder, relative, name) => {
  const tool = folder && path.join(folder, relative);
  if (!tool || !fs.existsSync(tool))
    skip(name + " of the host build is missing (" + (tool || "no host build given") + "): build the host tree first");
  return tool;
};

// Runs tarvolin in `folder` as a user would: tarvolin [options] menu.txt
// [logo.raw] out.car.
const commandLineBuild = (tarvolin, folder, logo, options = []) => {
  const out = path.join(folder, "command-line.car");
  execFileSync(tarvolin, [...options, "menu.txt", ...(logo ? [logo] : []), out], { cwd: folder, stdio: "pipe" });
  return fs.readFileSync(out);
};

const writeFiles = (folder, files) => {
  const paths = [];
  for (const [name, bytes] of Object.entries(files)) {
    const p = path.join(folder, name);
    fs.writeFileSync(p, bytes);
    paths.push(p);
  }
  return paths;
};

module.exports = {
  skip, end, skipStatus, onPath, findChromium, temporaryFolder, openStudio, settled, answerOpen, download,
  xex, program, png, hostTool, commandLineBuild, writeFiles,
};
