// The studio page in Debian's Chromium, used as a user uses it, one case a
// run: node studio_test.js CASE --page tarvolin-studio.html --host BUILD
//   --examples FOLDER [--chromium PROGRAM] [--source CHECKOUT]
// BUILD is the host build (its tarvolin and tarvolin-check are what the page
// must agree with), FOLDER holds the example programs. Exit status 0 when the
// case passes, 1 when it fails, 77 (skipped) when a tool is missing.
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { execFileSync } = require("child_process");
const h = require("./harness");

const options = {};
const argv = process.argv.slice(2);
const caseName = argv.shift();
for (let i = 0; i < argv.length; i += 2) options[argv[i].replace(/^--/, "")] = argv[i + 1];

const tarvolin = () => h.hostTool(options.host, "builder/tarvolin", "tarvolin");
const tarvolinCheck = () => h.hostTool(options.host, "check/tarvolin-check", "tarvolin-check");
const examplePrograms = ["hello.xex", "initdemo.xex", "undercart.xex", "rainbow.xex"];
const exampleList = () => path.join(options.source, "examples", "menu.txt");

// The entries' titles and file names as the page lists them.
const listed = (page) =>
  page.$$eval("#entries > li", (rows) => rows.map((r) => [r.querySelector("input.title").value, r.querySelector(".file").textContent]));

// Opens the example list with its programs, as a user drops them.
const openExamples = async (page) => {
  await page.setInputFiles("#open-files", [exampleList(), ...examplePrograms.map((p) => path.join(options.examples, p))]);
  await h.answerOpen(page);
  await h.settled(page);
};

// The programs of a test list, written to `folder`.
const someProgramFiles = (folder, sizes) => {
  const files = {};
  // prog_a.xex to prog_z.xex, then prog_027.xex on.
  const name = (i) => "prog_" + (i < 26 ? String.fromCharCode(97 + i) : String(i + 1).padStart(3, "0")) + ".xex";
  sizes.forEach((size, i) => (files[name(i)] = h.program(size, i + 1)));
  return h.writeFiles(folder, files);
};

// Saves what the page downloads into `folder` and builds the same list there
// with the command line: the cartridges must be the same bytes.
const sameAsCommandLine = async (page, folder, withLogo, options) => {
  const list = await h.download(page, "#download-list");
  assert.equal(list.name, "menu.txt");
  fs.writeFileSync(path.join(folder, "menu.txt"), list.bytes);
  let logo = null;
  if (withLogo) {
    const raw = await h.download(page, "#download-logo");
    assert.equal(raw.name, "logo.raw");
    fs.writeFileSync(path.join(folder, "logo.raw"), raw.bytes);
    logo = "logo.raw";
  }
  const car = await h.download(page, "#download-car");
  assert.equal(car.name, "tarvolin.car");
  const expected = h.commandLineBuild(tarvolin(), folder, logo, options);
  assert.ok(car.bytes.equals(expected), "the page's tarvolin.car differs from the command line's cartridge");
  return { list: list.bytes.toString("utf8"), car: car.bytes };
};

const verdicts = (page) => page.$$eval("#entries .verdict", (v) => v.map((p) => p.textContent));
const problems = (page) => page.$$eval("#problems li:not(.none)", (l) => l.map((li) => li.textContent));

// The menu picture on the canvas: how many pixels differ from the first.
const screenPixels = (page, index = 0) =>
  page.$$eval("#screens canvas", (canvases, i) => {
    const c = canvases[i];
    if (!c) return null;
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let differing = 0;
    for (let p = 4; p < d.length; p += 4) if (d[p] !== d[0] || d[p + 1] !== d[1] || d[p + 2] !== d[2]) differing++;
    return { width: c.width, height: c.height, differing, data: Array.from(d) };
  }, index);

const cases = {
  // The example list opened with its programs builds examples.car.
  async examples(page, folder) {
    await openExamples(page);
    assert.deepEqual((await listed(page)).map((r) => r[1]), examplePrograms);
    const car = await h.download(page, "#download-car");
    const reference = path.join(options.host, "examples", "examples.car");
    for (const p of examplePrograms) fs.copyFileSync(path.join(options.examples, p), path.join(folder, p));
    fs.copyFileSync(exampleList(), path.join(folder, "menu.txt"));
    const expected = fs.existsSync(reference) ? fs.readFileSync(reference) : h.commandLineBuild(tarvolin(), folder);
    assert.ok(car.bytes.equals(expected), "the page's cartridge differs from examples.car");
    // The checker's verdict, as tarvolin-check --json gives it.
    const json = JSON.parse(execFileSync(tarvolinCheck(), ["--json", reference], { encoding: "utf8" }).toString());
    const report = await page.evaluate(() => window.studio.report);
    assert.deepEqual(report.entries.map((e) => e.start && e.start.text), json.entries.map((e) => e.start && e.start.text));
    assert.deepEqual(report.room, json.room);
    assert.deepEqual(await problems(page), []);
    assert.deepEqual({ ...report, file: json.file }, json);
    assert.equal(await page.textContent("#problems li.none"), json.verdict);
    for (const v of await verdicts(page)) assert.match(v, /^Simulated start: starts at \$/);
    const shot = await screenPixels(page);
    assert.ok(shot && shot.width === 384 && shot.height === 240 && shot.differing > 1000, "no menu picture");
  },

  // Programs added with the chooser, moved by dragging and by buttons, a
  // title edited and one removed: the cartridge is the command line's for
  // the menu list the page downloads.
  async order_and_titles(page, folder) {
    const files = someProgramFiles(folder, [300, 5000, 1200, 64, 900]);
    await page.setInputFiles("#add-files", files);
    await h.settled(page);
    assert.deepEqual((await listed(page)).map((r) => r[0]), ["prog a", "prog b", "prog c", "prog d", "prog e"]);
    const before = await screenPixels(page);
    await page.dragAndDrop("#entries > li:nth-child(1) .letter", "#entries > li:nth-child(4)");
    await h.settled(page);
    await page.click("#entries > li:nth-child(5) button[aria-label$='up']");
    await page.fill("#entries > li:nth-child(1) input.title", "Second | First");
    await page.click("#entries > li:nth-child(2) button[aria-label^='Remove']");
    await h.settled(page);
    const rows = await listed(page);
    assert.deepEqual(rows, [["Second / First", "prog_b.xex"], ["prog a", "prog_a.xex"], ["prog e", "prog_e.xex"], ["prog d", "prog_d.xex"]]);
    assert.match(await page.textContent("#entries > li:nth-child(1)"), /cannot hold “\|”/);
    const { list } = await sameAsCommandLine(page, folder);
    assert.equal(list, "Second / First|prog_b.xex\nprog a|prog_a.xex\nprog e|prog_e.xex\nprog d|prog_d.xex\n");
    const after = await screenPixels(page);
    assert.notDeepEqual(after.data, before.data, "the menu picture did not change with the list");
    // A character the menu cannot show: the page says how the menu shows
    // the title.
    await page.fill("#entries > li:nth-child(3) input.title", "Snow ☃ man");
    await h.settled(page);
    assert.match(await page.textContent("#entries > li:nth-child(3) .verdict"), /The menu shows the title as “Snow {1,3}man”\./);
    // A title longer than the menu shows is cut to 35 characters, and said.
    await page.fill("#entries > li:nth-child(2) input.title", "A title much longer than the menu's wide screen shows");
    await h.settled(page);
    assert.equal(await page.inputValue("#entries > li:nth-child(2) input.title"), "A title much longer than the menu's");
    assert.match(await page.textContent("#entries > li:nth-child(2)"), /The menu shows 35 characters of a title\./);
    await sameAsCommandLine(page, folder);
  },

  // Two programs of one name, and a menu list opened again with its
  // programs, one of them missing.
  async one_name_twice(page, folder) {
    const a = path.join(folder, "a"), b = path.join(folder, "b");
    fs.mkdirSync(a);
    fs.mkdirSync(b);
    fs.writeFileSync(path.join(a, "game.xex"), h.program(400, 1));
    fs.writeFileSync(path.join(b, "game.xex"), h.program(500, 2));
    await page.setInputFiles("#add-files", [path.join(a, "game.xex")]);
    await page.setInputFiles("#add-files", [path.join(b, "game.xex")]);
    await h.settled(page);
    assert.deepEqual((await listed(page)).map((r) => r[1]), ["game.xex", "game (2).xex"]);
    assert.match(await page.textContent("#entries > li:nth-child(2) .notes"), /Another program on the list is called game\.xex/);
    fs.copyFileSync(path.join(a, "game.xex"), path.join(folder, "game.xex"));
    fs.copyFileSync(path.join(b, "game.xex"), path.join(folder, "game (2).xex"));
    const { car } = await sameAsCommandLine(page, folder);
    // The list opened again with only one of its programs: the other is
    // named as missing, and dropping it later completes the list.
    await page.setInputFiles("#open-files", [path.join(folder, "menu.txt"), path.join(folder, "game.xex")]);
    await h.answerOpen(page);
    await h.settled(page);
    assert.match(await page.textContent("#entries > li:nth-child(2) .notes"), /not dropped with it: drop game \(2\)\.xex/);
    assert.match(await page.textContent("#list-message"), /1 of its programs not dropped/);
    await page.setInputFiles("#add-files", [path.join(folder, "game (2).xex")]);
    await h.settled(page);
    await page.fill("#car-name", "games");
    const again = await h.download(page, "#download-car");
    assert.ok(again.bytes.equals(car), "the list opened again builds another cartridge");
    assert.equal(again.name, "games.car");
    assert.equal(await page.textContent("#download-car"), "Download games.car");
    // A line with a second bar: the title ends at the first, the rest names
    // the file, which the page says.
    fs.writeFileSync(path.join(folder, "bars.txt"), "Left|Right|game.xex\n");
    await page.setInputFiles("#open-files", [path.join(folder, "bars.txt"), path.join(folder, "game.xex")]);
    await h.answerOpen(page);
    await h.settled(page);
    assert.deepEqual(await listed(page), [["Left", "Right|game.xex"], ["game", "game.xex"]]);
    assert.match(await page.textContent("#entries > li:nth-child(1) .notes"), /more than one “\|”: the title ends at the first, and the rest, Right\|game\.xex, names the file/);
  },

  // Files dropped on the page: the example list with its programs, then a
  // cartridge, whose report and menu picture the page shows.
  async dropped_files(page, folder) {
    const drop = (files) =>
      page.evaluate((files) => {
        const transfer = new DataTransfer();
        for (const f of files) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name));
        for (const type of ["dragenter", "dragover", "drop"])
          document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, files.map((f) => ({ name: path.basename(f), bytes: [...fs.readFileSync(f)] })));
    await drop([exampleList(), ...examplePrograms.map((p) => path.join(options.examples, p))]);
    await h.settled(page);
    assert.deepEqual((await listed(page)).map((r) => r[1]), examplePrograms);
    const built = await h.download(page, "#download-car");
    const file = path.join(folder, "examples.car");
    fs.writeFileSync(file, built.bytes);
    await page.fill("#entries > li:nth-child(1) input.title", "Changed");
    await h.settled(page);
    await drop([file]);
    await h.answerOpen(page);
    await h.settled(page);
    assert.match(await page.textContent("#cartridge-source"), /Showing examples\.car as opened/);
    const rows = await page.evaluate(() => window.studio.report.screen.rows.slice(0, 4).map((r) => r.trim()));
    assert.deepEqual(rows, ["A. Witaj → Hello", "B. Zażółć gęślą jaźń", "C. Grüße unter dem Modul", "D. Regenbogen ↑↓"]);
    const shot = await screenPixels(page);
    assert.ok(shot && shot.differing > 1000, "no menu picture of the opened cartridge");
    // The cartridge became the list again, its first title as built (not as
    // edited before), and its download is the file opened.
    assert.deepEqual((await listed(page)).map((r) => r[1]), ["Witaj _ Hello.xex", "Zazolc gesla jazn.xex", "Grusse unter dem Modul.xex", "Regenbogen __.xex"]);
    assert.equal(await page.inputValue("#entries > li:nth-child(1) input.title"), "Witaj → Hello");
    assert.match(await page.textContent("#list-message"), /Opened examples\.car as a list of 4 entries: it builds the same cartridge byte for byte/);
    const again = await h.download(page, "#download-car");
    assert.ok(again.bytes.equals(built.bytes), "the opened cartridge's download differs from the file");
    // An edit builds from the list as usual.
    await page.fill("#entries > li:nth-child(1) input.title", "Witaj → Hello");
    await h.settled(page);
    assert.ok((await h.download(page, "#download-car")).bytes.equals(built.bytes), "the list opened from the cartridge builds another");
  },

  // Cartridge ROMs of 8 and 16 KB beside programs, by the chooser and by a
  // drop: each shown as a ROM with its size and bank, a CAR file of another type not added, and the
  // cartridge is the command line's.
  async cartridge_roms(page, folder) {
    const rom = Buffer.alloc(8192, 0xea);
    Buffer.from([0x4c, 0x00, 0xa0, 0x60]).copy(rom, 0);  // JMP $A000, and an RTS at $A003 for its init
    Buffer.from([0x00, 0xa0, 0x00, 0x04, 0x03, 0xa0]).copy(rom, 8186);
    const car = (type, image) => {
      const header = Buffer.alloc(16);
      header.write("CART", 0, "latin1");
      header.writeUInt32BE(type, 4);
      let sum = 0;
      for (const b of image) sum = (sum + b) >>> 0;
      header.writeUInt32BE(sum, 8);
      return Buffer.concat([header, image]);
    };
    // A 16 KB ROM: its init at $8000 an RTS, its start at $A000 a loop.
    const rom16 = Buffer.alloc(16384, 0xea);
    rom16[0] = 0x60;
    Buffer.from([0x4c, 0x00, 0xa0]).copy(rom16, 8192);
    Buffer.from([0x00, 0xa0, 0x00, 0x04, 0x00, 0x80]).copy(rom16, 16378);
    const files = h.writeFiles(folder, {
      "prog_a.xex": h.program(300, 1),
      "game.rom": rom,
      "big.rom": rom16,
      "basic.car": car(1, rom),
      "big.car": car(2, rom16),
      "other.car": car(3, Buffer.alloc(16384, 0)),
    });
    await page.setInputFiles("#add-files", files.slice(0, 3));
    await h.settled(page);
    await page.evaluate((files) => {
      const transfer = new DataTransfer();
      for (const f of files) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name));
      for (const type of ["dragenter", "dragover", "drop"])
        document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, files.slice(3).map((f) => ({ name: path.basename(f), bytes: [...fs.readFileSync(f)] })));
    await h.settled(page);
    // The CAR file of type 3 is named for what it is and not added.
    assert.deepEqual((await listed(page)).map((r) => r[1]), ["prog_a.xex", "game.rom", "big.rom", "basic.car", "big.car"]);
    assert.match(await page.textContent("#list-message"), /other\.car is a cartridge image \(CAR type 3\)/);
    const said = await verdicts(page);
    assert.match(said[1], /A cartridge ROM of 8 KB in bank 126\. Simulated start: starts as a cartridge/);
    assert.match(said[2], /A cartridge ROM of 16 KB in bank 125\. Simulated start: starts as a cartridge/);
    assert.match(said[3], /A cartridge ROM of 8 KB in bank 124\./);
    assert.match(said[4], /A cartridge ROM of 16 KB in bank 123\./);
    const { car: built } = await sameAsCommandLine(page, folder);
    // Opened again, the cartridge is the list with each ROM as its file
    // (a 16 KB one whole, with its own trailer), and builds byte for byte.
    await page.evaluate((f) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(f.bytes)], f.name));
      for (const type of ["dragenter", "dragover", "drop"])
        document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, { name: "roms.car", bytes: [...built] });
    await h.answerOpen(page);
    await h.settled(page);
    assert.match(await page.textContent("#list-message"), /it builds the same cartridge byte for byte/);
    assert.deepEqual((await listed(page)).map((r) => r[1]).filter((n) => n.endsWith(".rom")).length, 4);
    assert.ok((await h.download(page, "#download-car")).bytes.equals(built), "the opened cartridge's download differs");
  },

  // More entries than a page holds: the menu's pages pictured, each entry
  // with its page and letter; then more than the menu holds, and the build's
  // message beside the first left out. Each cartridge is the command line's.
  async menu_pages(page, folder) {
    const files = someProgramFiles(folder, Array.from({ length: 28 }, (_, i) => 100 + i));
    await page.setInputFiles("#add-files", files);
    await h.settled(page);
    const v = await verdicts(page);
    assert.equal(v.length, 28);
    for (const t of v) assert.match(t, /^Simulated start: starts at \$2000/);
    const letters = await page.$$eval("#entries .letter", (l) => l.map((x) => x.textContent));
    assert.deepEqual(letters, [..."ABCDEFGHIJKLMNOPQRSTUVWXYZ"].map((l) => "1" + l).concat(["2A", "2B"]));
    await sameAsCommandLine(page, folder);
    const report = await page.evaluate(() => window.studio.report);
    assert.equal(report.menuSize, 28);
    assert.equal(report.pages, 2);
    const first = await screenPixels(page, 0), second = await screenPixels(page, 1);
    assert.ok(second && second.differing > 1000, "no picture of page 2");
    assert.notDeepEqual(second.data, first.data, "page 2 is pictured as page 1");
    assert.deepEqual(report.screen.pages[1].slice(0, 2).map((r) => r.trim()), ["A. prog 027", "B. prog 028"]);
    // The starts shown first come from several workers, each starting some
    // of the entries: together they are the full check's.
    const starts = await page.evaluate(() => window.studio.starts);
    const text = (r) => r.entries.map((e) => e.start && e.start.text);
    assert.deepEqual(text(starts), text(report));
    // The cartridge opened again: both pages pictured as before.
    const car = path.join(folder, "two-pages.car");
    fs.writeFileSync(car, (await h.download(page, "#download-car")).bytes);
    await page.setInputFiles("#open-files", car);
    await h.answerOpen(page);
    await h.settled(page);
    assert.match(await page.textContent("#cartridge-source"), /Showing two-pages\.car as opened/);
    assert.deepEqual((await screenPixels(page, 1)).data, second.data, "page 2 of the opened cartridge differs");
    assert.equal((await listed(page)).length, 28, "the opened cartridge's 28 entries are not the list");

    // 256 programs: the menu holds 255, the last is left out and said.
    const more = someProgramFiles(folder, Array.from({ length: 256 }, (_, i) => 60 + (i % 7)));
    await page.reload();
    await page.waitForSelector("body[data-ready=yes]");
    await page.setInputFiles("#add-files", more);
    await h.settled(page, 120000);
    const all = await verdicts(page);
    assert.equal(all.length, 256);
    assert.match(all[255], /^The build says: Error with "prog 256", the menu is full: 255 entries\./);
    await sameAsCommandLine(page, folder);
    assert.equal((await page.evaluate(() => window.studio.report)).menuSize, 255);
    assert.equal(await page.$$eval("#screens canvas", (c) => c.length), 10);
  },

  // A logo picture: made 256 x 16 in two colours, shown in the preview and
  // on the menu, the same cartridge as the command line's with the logo.raw
  // the page saves; removed, the default banner is back.
  async logo(page, folder) {
    const files = someProgramFiles(folder, [200, 300]);
    await page.setInputFiles("#add-files", files);
    await h.settled(page);
    const banner = await screenPixels(page);
    // Stripes: white where (x / 8 + y / 2) is even, dark blue elsewhere,
    // drawn at twice the logo's size so that the page scales it.
    const light = (x, y) => (Math.floor(x / 16) + Math.floor(y / 4)) % 2 === 0;
    const picture = h.png(512, 32, (x, y) => (light(x, y) ? [255, 255, 255] : [0, 0, 120]));
    fs.writeFileSync(path.join(folder, "stripes.png"), picture);
    await page.setInputFiles("#logo-file", path.join(folder, "stripes.png"));
    await h.settled(page);
    assert.match(await page.textContent("#logo-message"), /Logo made from stripes\.png \(512 × 32\)/);
    await sameAsCommandLine(page, folder, true);
    const raw = fs.readFileSync(path.join(folder, "logo.raw"));
    assert.equal(raw.length, 4096);
    for (let y = 0; y < 16; y++)
      for (let x = 0; x < 256; x++)
        assert.equal(raw[y * 256 + x], light(x * 2, y * 2) ? 255 : 0, "logo pixel " + x + "," + y);
    const withLogo = await screenPixels(page);
    assert.notDeepEqual(withLogo.data, banner.data, "the menu picture does not show the logo");
    assert.deepEqual(await problems(page), []);
    await page.click("#logo-remove");
    await h.settled(page);
    assert.deepEqual((await screenPixels(page)).data, banner.data, "the default banner is not back");
    // A .raw logo is taken as it is.
    await page.setInputFiles("#logo-file", path.join(folder, "logo.raw"));
    await h.settled(page);
    await sameAsCommandLine(page, folder, true);
  },

  // A program that does not fit: the builder's message beside it, the
  // others on the cartridge.
  async does_not_fit(page, folder) {
    const files = someProgramFiles(folder, [3000, 700000, 500000, 2000]);
    fs.writeFileSync(path.join(folder, "notes.xex"), "These are no program.\n");
    await page.setInputFiles("#add-files", [...files, path.join(folder, "notes.xex")]);
    await h.settled(page);
    // A file that is no program is not added, and said.
    assert.match(await page.textContent("#list-message"), /notes\.xex is no Atari program: a binary-load file \(XEX\) starts with \$FF \$FF/);
    const v = await verdicts(page);
    assert.equal(v.length, 4);
    assert.match(v[2], /^The build says: Error with "prog c", need \d+ bytes\. It does not fit on the cartridge/);
    assert.ok((await problems(page)).some((p) => /^Line 3, “prog c”: not on the cartridge\./.test(p)), "what the build left out is no problem");
    for (const i of [0, 1, 3]) assert.match(v[i], /Simulated start: starts at \$2000/);
    const { car } = await sameAsCommandLine(page, folder);
    assert.equal(car.length, 1048592);
    // A line that yields no program takes no letter: the fourth program is
    // entry C.
    const report = await page.evaluate(() => window.studio.report);
    assert.deepEqual(report.entries.map((e) => e.title), ["prog a", "prog b", "prog d"]);
    assert.deepEqual(await page.$$eval("#entries .letter", (l) => l.map((x) => x.textContent)), ["A", "B", "–", "C"]);
  },

  // Programs that fit only packed: the build packs them, the page says so
  // beside each, and the cartridge is the command line's.
  async packed_to_fit(page, folder) {
    const files = {};
    for (const [i, name] of ["one", "two", "three"].entries()) files[name + ".xex"] = h.program(400000, i + 1, 0x11 * (i + 1));
    await page.setInputFiles("#add-files", h.writeFiles(folder, files));
    await h.settled(page);
    const v = await verdicts(page);
    assert.ok(v.some((t) => /The build says: Packed "[a-z]+", [\d,]+ bytes stored in [\d,]+\. It is stored packed to fit/.test(t)), v.join("\n"));
    for (const t of v) assert.match(t, /^Simulated start: starts at \$2000/);
    // The three were packed on the workers, one each, before the build.
    assert.equal(await page.evaluate(() => window.studio.packedByWorkers), 3);
    await sameAsCommandLine(page, folder);
    assert.equal(await page.textContent("#command-line"), "tarvolin menu.txt tarvolin.car");
    // A move packs nothing again.
    await page.click("#entries > li:nth-child(2) button[aria-label$='up']");
    await h.settled(page);
    assert.equal(await page.evaluate(() => window.studio.packedByWorkers), 3);
    await sameAsCommandLine(page, folder);
    // Every program packed, or none: the command line's --pack all and
    // --pack none, which the page names.
    await page.selectOption("#packing", "all");
    await h.settled(page);
    assert.equal((await verdicts(page)).filter((t) => /Packed "/.test(t)).length, 3);
    await sameAsCommandLine(page, folder, false, ["--pack", "all"]);
    assert.equal(await page.textContent("#command-line"), "tarvolin --pack all menu.txt tarvolin.car");
    await page.selectOption("#packing", "none");
    await h.settled(page);
    assert.match((await verdicts(page))[2], /^The build says: Error with "three", need \d+ bytes/);
    await sameAsCommandLine(page, folder, false, ["--pack", "none"]);
  },

  // The cartridge type: each choice names its size and power-on bank, the
  // command line says --type, and the download is the command line's
  // cartridge of that type, checked as that type; undo goes back to the
  // type before.
  async cartridge_types(page, folder) {
    const files = h.writeFiles(folder, { "prog_a.xex": h.program(3000, 1), "prog_b.xex": h.program(5000, 2) });
    await page.setInputFiles("#add-files", files);
    await h.settled(page);
    const choices = await page.$$eval("#cartridge-type option", (o) => o.map((x) => [x.value, x.textContent]));
    assert.deepEqual(choices.map((c) => c[0]).sort(), ["106", "107", "108", "109", "110", "111", "41", "42", "75"]);
    assert.ok(choices.every(([type, text]) => text.startsWith(type + ": ") && /(KB|MB), power-on bank (0|127)$/.test(text)), String(choices));
    for (const [type, banks] of [["41", 16], ["106", 4], ["75", 128], ["42", 128]]) {
      await page.selectOption("#cartridge-type", type);
      await h.settled(page);
      const options = type === "42" ? [] : ["--type", type];
      assert.equal(await page.textContent("#command-line"), ["tarvolin", ...options, "menu.txt", "tarvolin.car"].join(" "));
      const built = await sameAsCommandLine(page, folder, false, options);
      assert.equal(built.car.readUInt32BE(4), Number(type));
      assert.equal(built.car.length, 16 + banks * 8192);
      const report = await page.evaluate(() => window.studio.report);
      assert.equal(report.container.type, Number(type));
      assert.equal(report.container.banks, banks);
      for (const v of await verdicts(page)) assert.match(v, /^Simulated start: starts at \$/);
    }
    await page.selectOption("#cartridge-type", "41");
    await h.settled(page);
    await page.click("#undo");
    await h.settled(page);
    assert.equal(await page.inputValue("#cartridge-type"), "42");
    assert.equal(await page.textContent("#command-line"), "tarvolin menu.txt tarvolin.car");
  },

  // Entries whose starts fail, among others that start, checked by several
  // workers: the report the page shows is tarvolin-check's, problem for
  // problem.
  async failing_starts(page, folder) {
    // An INIT routine that is a BRK: the test machine stops there.
    const brk = h.xex([{ at: 0x3000, bytes: [0x00, 0x00] }, { at: 0x02e2, bytes: [0x00, 0x30] }], 0x3000);
    const files = someProgramFiles(folder, [500, 600]);
    fs.writeFileSync(path.join(folder, "brk1.xex"), brk);
    fs.writeFileSync(path.join(folder, "brk2.xex"), brk);
    files.push(path.join(folder, "brk1.xex"), ...someProgramFiles(folder, [500, 600, 700]).slice(2), path.join(folder, "brk2.xex"));
    await page.setInputFiles("#add-files", files);
    await h.settled(page);
    const { car } = await sameAsCommandLine(page, folder);
    const file = path.join(folder, "failing.car");
    fs.writeFileSync(file, car);
    let json;
    try {
      execFileSync(tarvolinCheck(), ["--json", file], { encoding: "utf8" });
      assert.fail("tarvolin-check finds no problem");
    } catch (e) {
      json = JSON.parse(e.stdout);
    }
    assert.equal(json.problems.filter((p) => /^entry [CE]\b/.test(p)).length, 2, json.problems.join("\n"));
    const report = await page.evaluate(() => window.studio.report);
    assert.deepEqual(report.problems, json.problems);
    assert.deepEqual(report.entries.map((e) => e.start), json.entries.map((e) => e.start));
    assert.equal(report.sound, json.sound);
    assert.deepEqual(await problems(page), json.problems);
    // The whole report joined from the workers' parts is tarvolin-check's,
    // finding for finding, its verdict too.
    assert.deepEqual({ ...report, file: json.file }, json);
    assert.equal(report.verdict, "2 problems found");
    const v = await verdicts(page);
    for (const i of [2, 4]) assert.match(v[i], /^Simulated start: INIT at \$3000/);
  },

  // The test machine chosen: a program that needs a 130XE's extended
  // memory and one that needs PAL fail on the NTSC 800XL and start on the
  // machine they need, as tarvolin-check --xe and --pal find.
  async machines(page, folder) {
    const routines = [
      // $2E00: PORTB = (PORTB AND $E3) OR ($2F00), the bank to the CPU.
      0xad, 0x01, 0xd3, 0x29, 0xe3, 0x0d, 0x00, 0x2f, 0x8d, 0x01, 0xd3, 0x60, 0xea, 0xea, 0xea, 0xea,
      // $2E10: banks 3 to 0 hold $50 + the bank at $4000, else the BRK at $2E30.
      0xad, 0x01, 0xd3, 0x48, 0xa2, 0x03, 0x8a, 0x0a, 0x0a, 0x09, 0xe3, 0x8d, 0x01, 0xd3, 0x8a, 0x18,
      0x69, 0x50, 0xcd, 0x00, 0x40, 0xd0, 0x09, 0xca, 0x10, 0xec, 0x68, 0x8d, 0x01, 0xd3, 0x60, 0xea,
      0x00, 0x00];
    const segments = [{ at: 0x2000, bytes: [0x4c, 0x00, 0x20] }, { at: 0x2e00, bytes: routines }];
    for (let bank = 0; bank < 4; bank++)
      segments.push({ at: 0x2f00, bytes: [bank << 2] }, { at: 0x02e2, bytes: [0x00, 0x2e] },
        { at: 0x4000, bytes: new Array(256).fill(0x50 + bank) });
    segments.push({ at: 0x02e2, bytes: [0x10, 0x2e] });
    const pal = h.xex([{ at: 0x2000, bytes: [0x4c, 0x00, 0x20] },
      { at: 0x2e00, bytes: [0xad, 0x14, 0xd0, 0x29, 0x0e, 0xf0, 0x02, 0x00, 0x00, 0x60] },
      { at: 0x02e2, bytes: [0x00, 0x2e] }], 0x2000);
    fs.writeFileSync(path.join(folder, "extended.xex"), h.xex(segments, 0x2000));
    fs.writeFileSync(path.join(folder, "pal.xex"), pal);
    await page.setInputFiles("#add-files", [path.join(folder, "extended.xex"), path.join(folder, "pal.xex")]);
    await h.settled(page);
    const { car } = await sameAsCommandLine(page, folder);
    const file = path.join(folder, "machines.car");
    fs.writeFileSync(file, car);
    const checked = (options) => {
      try {
        return JSON.parse(execFileSync(tarvolinCheck(), ["--json", ...options, file], { encoding: "utf8" }));
      } catch (e) {
        return JSON.parse(e.stdout);
      }
    };
    for (const [choice, options, failing] of [
      ["800XL NTSC", [], 2], ["130XE PAL", ["--xe", "--pal"], 0], ["800XL PAL", ["--pal"], 1], ["130XE NTSC", ["--xe"], 1]]) {
      if (choice !== "800XL NTSC") {
        await page.selectOption("#machine", choice);
        await h.settled(page);
      }
      const json = checked(options);
      const report = await page.evaluate(() => window.studio.report);
      const [model, video] = choice.split(" ");
      assert.deepEqual(report.machine, { model, video });
      assert.deepEqual(report.machine, json.machine);
      assert.equal(report.problems.length, failing, report.problems.join("\n"));
      assert.deepEqual(report.problems, json.problems);
      assert.deepEqual(report.entries.map((e) => e.start), json.entries.map((e) => e.start));
    }
  },

  // A damaged cartridge opened: the checker's problems, as tarvolin-check
  // reports them, and the menu picture.
  async damaged_cartridge(page, folder) {
    const car = fs.readFileSync(path.join(options.host, "examples", "examples.car"));
    const damaged = Buffer.from(car);
    damaged[16 + 0x1234] ^= 0xff;  // a byte of the menu code
    damaged[16 + 8192 + 40] ^= 0x55; // a byte of the first program
    const file = path.join(folder, "damaged.car");
    fs.writeFileSync(file, damaged);
    await page.setInputFiles("#open-files", file);
    await h.answerOpen(page);
    await h.settled(page);
    let json;
    try {
      execFileSync(tarvolinCheck(), ["--json", file], { encoding: "utf8" });
      assert.fail("tarvolin-check finds no problem in the damaged cartridge");
    } catch (e) {
      json = JSON.parse(e.stdout);
    }
    assert.ok(json.problems.length > 0);
    assert.deepEqual(await problems(page), json.problems);
    assert.match(await page.textContent("#cartridge-source"), /Showing damaged\.car as opened/);
    assert.ok(await page.isDisabled("#download-car"), "the damaged cartridge can be downloaded");
    // A file longer than any cartridge: read as far as tarvolin-check reads
    // it, with its length said as tarvolin-check says it.
    const long = path.join(folder, "long.car");
    fs.writeFileSync(long, Buffer.concat([car, Buffer.alloc(3 * 1048576, 0xaa)]));
    await page.setInputFiles("#open-files", long);
    await h.answerOpen(page);
    await h.settled(page);
    try {
      execFileSync(tarvolinCheck(), ["--json", long], { encoding: "utf8" });
      assert.fail("tarvolin-check finds no problem in a file of 4 MB");
    } catch (e) {
      json = JSON.parse(e.stdout);
    }
    assert.deepEqual(await problems(page), json.problems);
    assert.equal(await page.evaluate(() => window.studio.report.container.bytes), json.container.bytes);
  },

  // A cartridge whose entry B the test machine follows only part of the way
  // (its INIT routine calls an OS routine that the stand-in lacks): no
  // problem, as tarvolin-check finds, and the page does not say that every
  // entry starts.
  async followed_part_of_the_way(page, folder) {
    const loop = { at: 0x2000, bytes: [0x4c, 0x00, 0x20] };
    h.writeFiles(folder, {
      "a.xex": h.xex([loop], 0x2000),
      "b.xex": h.xex([loop, { at: 0x2e00, bytes: [0x20, 0x5c, 0xe4, 0x60] }, { at: 0x02e2, bytes: [0x00, 0x2e] }], 0x2000),
      "menu.txt": "Loops|a.xex\nCalls the OS|b.xex\n",
    });
    h.commandLineBuild(tarvolin(), folder);
    const file = path.join(folder, "command-line.car");
    const json = JSON.parse(execFileSync(tarvolinCheck(), ["--json", file], { encoding: "utf8" }));
    assert.equal(json.entries[1].start.result, "not simulated further");
    assert.deepEqual(json.problems, []);
    await page.setInputFiles("#open-files", file);
    await h.answerOpen(page);
    await h.settled(page);
    assert.deepEqual(await problems(page), []);
    // The checker's verdict, in its words.
    assert.equal(json.verdict, "No problems: the cartridge is sound; 1 of the 2 entries the menu offers starts, and 1 (B) " +
      "was followed only as far as the test machine goes (not simulated further), with no failure up to there.");
    assert.equal(await page.textContent("#problems li.none"), json.verdict);
    const report = await page.evaluate(() => window.studio.report);
    assert.deepEqual(report.verdictFinding, json.verdictFinding);
  },

  // The one file: everything inside it, nothing fetched, from file:// and
  // from a plain static server.
  async single_file(page, folder, studio) {
    const html = fs.readFileSync(options.page, "utf8");
    assert.doesNotMatch(html, /<script[^>]+src=|<link[^>]+href=/, "the page loads another file");
    await openExamples(page);
    const foreign = studio.requests.filter((u) => !/^(file|data|blob):/.test(u));
    assert.deepEqual(foreign, [], "the page fetched something");
    const server = http.createServer((q, r) => {
      r.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      r.end(html);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      await page.goto("http://127.0.0.1:" + server.address().port + "/tarvolin-studio.html");
      await page.waitForSelector("body[data-ready=yes]", { timeout: 15000 });
      await openExamples(page);
      assert.deepEqual(await problems(page), []);
    } finally {
      server.close();
    }
  },

  // Where the browser starts no worker, the page runs the same code itself.
  without_workers: {
    init: () => {
      window.Worker = function () {
        throw new Error("no workers here");
      };
    },
    async run(page, folder) {
      await openExamples(page);
      const car = await h.download(page, "#download-car");
      assert.ok(car.bytes.equals(fs.readFileSync(path.join(options.host, "examples", "examples.car"))));
      assert.deepEqual(await problems(page), []);
      assert.ok((await screenPixels(page)).differing > 1000, "no menu picture");
    },
  },

  // Everything by keyboard: add programs, edit a title, move an entry,
  // remove one, download the cartridge.
  async keyboard_only(page, folder) {
    const files = someProgramFiles(folder, [500, 700, 900]);
    // Listening from the start: the browser intercepts the chooser only once
    // a listener is there, which takes a round trip.
    const chosen = new Promise((resolve) => page.once("filechooser", resolve));
    await page.focus("body");
    // Tab to the first button, which opens the file chooser.
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "add-button");
    await page.keyboard.press("Enter");
    await (await chosen).setFiles(files);
    await h.settled(page);
    // Tab on to the first title, past the two other buttons of the row.
    const focusTitle = async (n) => {
      for (let i = 0; i < 40; i++) {
        await page.keyboard.press("Tab");
        const label = await page.evaluate(() => document.activeElement.getAttribute("aria-label"));
        if (label === "Title of line " + n) return;
      }
      assert.fail("no title box of entry " + n + " reached by Tab");
    };
    await focusTitle("1");
    await page.keyboard.press("End");
    await page.keyboard.type(" one");
    await page.keyboard.press("Alt+ArrowDown");
    await h.settled(page);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), "Title of line 2");
    const focused = () => page.evaluate(() => document.activeElement.getAttribute("aria-label") || document.activeElement.id);
    // ↑ and ↓ go from row to row, to the same control.
    await page.keyboard.press("ArrowDown");
    assert.equal(await focused(), "Title of line 3");
    await page.keyboard.press("ArrowUp");
    assert.equal(await focused(), "Title of line 2");
    // Tab goes through the row's own controls: its details, up, down and
    // Remove; Space on Remove.
    for (let i = 0; i < 4; i++) await page.keyboard.press("Tab");
    assert.match(await focused(), /^Remove “prog a one”/);
    await page.keyboard.press("Space");
    await h.settled(page);
    assert.deepEqual((await listed(page)).map((r) => r[0]), ["prog b", "prog c"]);
    assert.match(await page.textContent("#list-message"), /Removed “prog a one”/);
    // One Tab out of the list, however long, reaches the download, which
    // Enter takes.
    const tabs = async () => {
      for (let i = 1; i <= 10; i++) {
        await page.keyboard.press("Tab");
        if ((await page.evaluate(() => document.activeElement.id)) === "download-car") return i;
      }
      return Infinity;
    };
    const fromTitle = async () => {
      await page.focus("#entries > li:nth-child(1) input.title");
      return tabs();
    };
    const few = await fromTitle();
    assert.ok(few <= 6, "Download is " + few + " Tab presses from the list");
    const [d] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
    fs.writeFileSync(path.join(folder, "menu.txt"), "prog b|prog_b.xex\nprog c|prog_c.xex\n");
    assert.ok(fs.readFileSync(await d.path()).equals(h.commandLineBuild(tarvolin(), folder)));
    // With 60 entries, as many presses.
    await page.setInputFiles("#add-files", someProgramFiles(folder, Array.from({ length: 58 }, (_, i) => 300 + i)));
    await h.settled(page);
    assert.equal(await fromTitle(), few);
  },
};

// Download cannot give a cartridge of the list as it was: right after an
// edit it is off and says "Building…"; once on, its cartridge is the
// command line's build of the menu.txt downloaded with it. Both are
// buttons, which Space takes.
cases.honest_download = async (page, folder) => {
  const files = someProgramFiles(folder, Array.from({ length: 40 }, (_, i) => 3000 + 50 * i));
  await page.setInputFiles("#add-files", files);
  await h.settled(page, 60000);
  // What Download offers at the moment of the move, before any answer of
  // the worker can come.
  const atMove = await page.evaluate(() => {
    document.querySelector("#entries > li:nth-child(3) button[aria-label^='Move'][aria-label$='up']").click();
    const d = document.getElementById("download-car");
    return { disabled: d.disabled, text: d.textContent };
  });
  assert.deepEqual(atMove, { disabled: true, text: "Building…" }, "Download offers the cartridge of the list before the move");
  await page.waitForSelector("#download-car:not([disabled])", { timeout: 30000 });
  assert.equal(await page.textContent("#download-car"), "Download tarvolin.car");
  await sameAsCommandLine(page, folder);
  await page.focus("#download-car");
  const [d] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Space")]);
  assert.equal(d.suggestedFilename(), "tarvolin.car");
};

// Every edit can be undone and redone, with the buttons and the keys; the
// cartridge follows the list each time.
cases.undo_and_redo = async (page, folder) => {
  const files = someProgramFiles(folder, [500, 600, 700]);
  await page.setInputFiles("#add-files", files);
  await h.settled(page);
  const titles = async () => (await listed(page)).map((r) => r[0]);
  const start = await titles();
  await page.fill("#entries > li:nth-child(1) input.title", "First one");
  await page.click("#entries > li:nth-child(2) button[aria-label$='down']");
  await page.click("#entries > li:nth-child(1) button[aria-label^='Remove']");
  await page.selectOption("#packing", "all");
  await h.settled(page);
  const end = await titles();
  assert.deepEqual(end, ["prog c", "prog b"]);
  await page.click("#undo");
  assert.equal(await page.inputValue("#packing"), "auto");
  await page.keyboard.press("Control+Z");
  assert.deepEqual(await titles(), ["First one", "prog c", "prog b"]);
  await page.click("#undo");
  assert.deepEqual(await titles(), ["First one", "prog b", "prog c"]);
  await page.click("#undo");
  assert.deepEqual(await titles(), start);
  await page.click("#undo");
  assert.deepEqual(await titles(), [], "the programs' adding is not undone");
  assert.ok(await page.isDisabled("#undo"));
  await page.click("#redo");
  await page.keyboard.press("Control+Y");
  assert.deepEqual(await titles(), ["First one", "prog b", "prog c"]);
  await page.keyboard.press("Control+Shift+Z");
  await page.click("#redo");
  await page.click("#redo");
  assert.deepEqual(await titles(), end);
  assert.equal(await page.inputValue("#packing"), "all");
  assert.ok(await page.isDisabled("#redo"));
  await h.settled(page);
  await sameAsCommandLine(page, folder, false, ["--pack", "all"]);
};

// The work is kept in the browser's storage: the page opened again offers
// it, and restores it or starts afresh.
cases.session_kept = async (page, folder) => {
  const files = someProgramFiles(folder, [500, 600]);
  await page.setInputFiles("#add-files", files);
  await h.settled(page);
  await page.fill("#entries > li:nth-child(2) input.title", "Kept title");
  await page.selectOption("#packing", "none");
  await h.settled(page);
  await page.waitForFunction(() => window.studio.savesDone === window.studio.savesAsked);
  const before = await listed(page);
  await page.evaluate(() => (window.studio.unsaved = false));
  await page.reload();
  await page.waitForSelector("body[data-ready=yes]");
  await page.waitForSelector("#session-offer:not([hidden])");
  assert.match(await page.textContent("#session-text"), /2 programs/);
  assert.deepEqual(await listed(page), []);
  await page.click("#session-restore");
  await h.settled(page);
  assert.deepEqual(await listed(page), before);
  assert.equal(await page.inputValue("#packing"), "none");
  await sameAsCommandLine(page, folder, false, ["--pack", "none"]);
  // Started afresh, the page opened again offers nothing.
  await page.evaluate(() => (window.studio.unsaved = false));
  await page.reload();
  await page.waitForSelector("#session-offer:not([hidden])");
  await page.click("#session-discard");
  await page.waitForFunction(() => window.studio.savesDone === window.studio.savesAsked);
  await page.reload();
  await page.waitForSelector("body[data-ready=yes]");
  await new Promise((r) => setTimeout(r, 500));
  assert.ok(await page.isHidden("#session-offer"), "the discarded session is offered again");
};

// A list opened over a list asks: replace it, add to it, or neither.
cases.open_asks = async (page, folder) => {
  await openExamples(page);
  const examples = await listed(page);
  const open = async (choice) => {
    await page.setInputFiles("#open-files", [exampleList(), ...examplePrograms.map((p) => path.join(options.examples, p))]);
    await page.waitForSelector("#open-choice[open]");
    assert.match(await page.textContent("#open-choice-text"), /^Open menu\.txt: replace the \d+ entries of your list, or add its entries after them\?$/);
    await page.click("#open-choice button[value=" + choice + "]");
    await h.settled(page);
  };
  await open("cancel");
  assert.deepEqual(await listed(page), examples);
  await open("add");
  assert.equal((await listed(page)).length, 8);
  await open("replace");
  assert.deepEqual(await listed(page), examples);
};

// Mistakes are caught where they are made: a menu list given as programs
// opens as a list, a picture among programs is the logo alone, a cartridge
// image, a file far too long and a file of no known kind are named for
// what they are and not added; a program cut short is a problem, an empty
// title is pointed out, and a letter the font lacks shows as its plain one.
cases.mistakes_caught = async (page, folder) => {
  const [list, ...programs] = [exampleList(), ...examplePrograms.map((p) => path.join(options.examples, p))];
  await page.setInputFiles("#add-files", [list, ...programs]);
  await h.answerOpen(page);
  await h.settled(page);
  assert.deepEqual((await listed(page)).map((r) => r[1]), examplePrograms, "the menu list given as programs is not opened as a list");

  const png = path.join(folder, "logo.png");
  fs.writeFileSync(png, h.png(64, 8, (x, y) => ((x + y) % 2 ? [255, 255, 255] : [0, 0, 0])));
  const [a] = someProgramFiles(folder, [400]);
  await page.setInputFiles("#add-files", [png, a]);
  await h.settled(page);
  const names = (await listed(page)).map((r) => r[1]);
  assert.ok(!names.includes("logo.png"), "the picture became a program");
  assert.ok(names.includes("prog_a.xex"));
  assert.match(await page.textContent("#logo-message"), /Logo made from logo\.png/);

  const car = path.join(folder, "examples.car");
  fs.copyFileSync(path.join(options.host, "examples", "examples.car"), car);
  const huge = path.join(folder, "huge.xex");
  fs.writeFileSync(huge, Buffer.concat([Buffer.from([0xff, 0xff]), Buffer.alloc(4 * 1048576 - 2)]));
  const text = path.join(folder, "notes.bin");
  fs.writeFileSync(text, Buffer.from([0x12, 0x34, 0x56, 0x78, 0x9a]));
  const before = (await listed(page)).length;
  await page.setInputFiles("#add-files", [car, huge, text]);
  await page.waitForFunction(() => /no Atari program/.test(document.getElementById("list-message").textContent));
  const message = await page.textContent("#list-message");
  assert.match(message, /examples\.car is a cartridge image \(CAR type 42\), not a program/);
  assert.match(message, /huge\.xex has 4,194,304 bytes, more than the whole cartridge holds/);
  assert.match(message, /notes\.bin is no Atari program/);
  assert.equal((await listed(page)).length, before);

  // A program cut short, a title emptied, a title with letters the font lacks.
  const cut = path.join(folder, "cut.xex");
  fs.writeFileSync(cut, Buffer.concat([Buffer.from([0xff, 0xff, 0x00, 0x30, 0xff, 0x30]), Buffer.alloc(100, 0xea)]));
  await page.setInputFiles("#add-files", cut);
  await h.settled(page);
  const problems = await page.$$eval("#problems li:not(.none)", (l) => l.map((li) => li.textContent));
  assert.ok(problems.some((p) => /^Entry F, “cut”: /.test(p)), "the program cut short is no problem: " + problems.join(" | "));
  await page.fill("#entries > li:nth-child(1) input.title", "");
  assert.match(await page.textContent("#entries > li:nth-child(1) .title-note"), /The title is empty/);
  await page.fill("#entries > li:nth-child(2) input.title", "Café Señor");
  await h.settled(page);
  const rows = await page.evaluate(() => window.studio.report.screen.rows.map((r) => r.trim()));
  assert.equal(rows[1], "B. Cafe Senor");
};

// A long list: Find shows the rows that match, the boxes select entries to
// move or remove together, Sort reorders as one step; the cartridge follows.
cases.big_list = async (page, folder) => {
  const files = someProgramFiles(folder, Array.from({ length: 60 }, (_, i) => 300 + ((i * 37) % 60) * 10));
  await page.setInputFiles("#add-files", files);
  await h.settled(page);
  const titles = async () => (await listed(page)).map((r) => r[0]);
  const shown = () => page.$$eval("#entries > li", (rows) => rows.filter((r) => !r.hidden).map((r) => r.querySelector("input.title").value));
  await page.fill("#filter", "prog 05");
  assert.deepEqual(await shown(), ["prog 050", "prog 051", "prog 052", "prog 053", "prog 054", "prog 055", "prog 056", "prog 057", "prog 058", "prog 059"]);
  // Select all that are shown, then one off again; move them to the top.
  await page.check("#select-all");
  await page.uncheck("#entries > li:nth-child(50) input.pick");
  assert.equal(await page.textContent("#selected-count"), "9 selected");
  await page.fill("#filter", "");
  assert.equal((await shown()).length, 60);
  await page.click("#selected-top");
  await h.settled(page);
  const moved = await titles();
  assert.deepEqual(moved.slice(0, 9), ["prog 051", "prog 052", "prog 053", "prog 054", "prog 055", "prog 056", "prog 057", "prog 058", "prog 059"]);
  assert.equal(moved[9], "prog a");
  // The moved entries stay selected; Select all twice selects all, then none.
  assert.equal(await page.textContent("#selected-count"), "9 selected");
  await page.click("#select-all");
  assert.equal(await page.textContent("#selected-count"), "60 selected");
  await page.click("#select-all");
  assert.equal(await page.textContent("#selected-count"), "Select all");
  // Shift+click selects a run, Remove removes it.
  await page.click("#entries > li:nth-child(1) input.pick");
  await page.click("#entries > li:nth-child(3) input.pick", { modifiers: ["Shift"] });
  assert.equal(await page.textContent("#selected-count"), "3 selected");
  await page.click("#selected-remove");
  await h.settled(page);
  assert.deepEqual((await titles()).slice(0, 2), ["prog 054", "prog 055"]);
  assert.equal((await titles()).length, 57);
  assert.equal(await page.textContent("#selected-count"), "Select all");
  // Sorted by size, largest first: one step, which Undo takes back.
  const before = await titles();
  await page.selectOption("#sort", "size-down");
  await h.settled(page);
  const sizes = await page.$$eval("#entries .size", (l) => l.map((x) => Number(x.textContent.replace(/\D/g, ""))));
  assert.deepEqual(sizes, [...sizes].sort((a, b) => b - a));
  await sameAsCommandLine(page, folder);
  await page.click("#undo");
  await h.settled(page);
  assert.deepEqual(await titles(), before);
};

// At 800 × 600 the summary, the room, Download and the menu picture are in
// view beside the list, also with the list scrolled to its end.
cases.small_window = async (page, folder) => {
  await page.setViewportSize({ width: 800, height: 600 });
  const files = someProgramFiles(folder, Array.from({ length: 80 }, (_, i) => 300 + i));
  await page.setInputFiles("#add-files", files);
  await h.settled(page);
  const inView = () =>
    page.evaluate(() =>
      ["summary", "room", "download-car", "screens"].filter((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return !(r.width > 0 && r.top >= 0 && r.top < window.innerHeight && r.left >= 0 && r.right <= window.innerWidth);
      }));
  assert.deepEqual(await inView(), [], "out of view at the top");
  await page.evaluate(() => document.querySelector("#entries > li:last-child").scrollIntoView());
  assert.ok(await page.evaluate(() => window.scrollY > 1000), "the list did not scroll");
  assert.deepEqual(await inView(), [], "out of view with the list scrolled");
  // The rows fit the width: nothing of them is cut off.
  const overflow = await page.$$eval("#entries > li", (rows) => rows.some((r) => r.scrollWidth > r.clientWidth + 1));
  assert.ok(!overflow, "a row is wider than the list");
};

(async () => {
  const test = cases[caseName];
  if (!test) {
    console.error("no case " + caseName + "; the cases: " + Object.keys(cases).join(" "));
    process.exit(2);
  }
  if (!options.page || !fs.existsSync(options.page)) h.skip("the studio page is missing (" + options.page + ")");
  const run = test.run || test;
  const studio = await h.openStudio({ page: options.page, chromium: options.chromium, init: test.init });
  const folder = h.temporaryFolder(caseName);
  try {
    await run(studio.page, folder, studio);
    assert.deepEqual(studio.errors, [], "the page reported errors");
    console.log(caseName + ": passed");
  } finally {
    await studio.browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
})().catch((e) => h.end(caseName, e));
