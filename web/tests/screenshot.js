// Takes the README's picture of the studio: the example list opened with its
// programs, in Debian's headless Chromium.
//   node web/tests/screenshot.js build-web/web/tarvolin-studio.html build-web/examples web/studio.png
"use strict";
const path = require("path");
const h = require("./harness");
const [pagePath, examples, out] = process.argv.slice(2);

(async () => {
  const s = await h.openStudio({ page: pagePath });
  const programs = ["hello.xex", "initdemo.xex", "undercart.xex", "rainbow.xex"].map((p) => path.join(examples, p));
  await s.page.setInputFiles("#open-files", [path.join(__dirname, "..", "..", "examples", "menu.txt"), ...programs]);
  await h.settled(s.page);
  await s.page.screenshot({ path: out });
  await s.browser.close();
})().catch((e) => h.end("screenshot", e));
