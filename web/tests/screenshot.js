// Takes the README's picture of the studio: the example list opened with its
// programs and a dozen more beside them, one entry's details open, at
// 1280 x 800, in Debian's headless Chromium.
//   node web/tests/screenshot.js build-web/web/tarvolin-studio.html build-web/examples web/studio.png
"use strict";
const path = require("path");
const h = require("./harness");
const [pagePath, examples, out] = process.argv.slice(2);

const titles = ["Sprite Garden", "Bouncing Bits", "Colour Cycles", "Tiny Crates", "Pixel Painter", "Sound Lab",
  "Maze of Ticks", "Orbit Watch", "Font Viewer", "Keyboard Test", "Star Field", "Paddle Duel"];

(async () => {
  const s = await h.openStudio({ page: pagePath });
  await s.page.setViewportSize({ width: 1280, height: 800 });
  const programs = ["hello.xex", "initdemo.xex", "undercart.xex", "rainbow.xex"].map((p) => path.join(examples, p));
  await s.page.setInputFiles("#open-files", [path.join(__dirname, "..", "..", "examples", "menu.txt"), ...programs]);
  await h.settled(s.page);
  const folder = h.temporaryFolder("screenshot");
  const files = {};
  titles.forEach((t, i) => (files[t.replace(/ /g, "_") + ".xex"] = h.program(3000 + 1500 * i, i + 1)));
  await s.page.setInputFiles("#add-files", h.writeFiles(folder, files));
  await h.settled(s.page);
  await s.page.click("#entries > li:nth-child(2) button.more");
  await s.page.screenshot({ path: out });
  await s.browser.close();
  require("fs").rmSync(folder, { recursive: true, force: true });
})().catch((e) => h.end("screenshot", e));
