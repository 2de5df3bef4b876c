// The cartridge: what the workers answer, shown beside what it concerns:
// the build's messages, the menu's pictures, the room, the problems and
// each entry's start.

const openCartridge = async (file) => {
  const bytes = new Uint8Array(await file.arrayBuffer());
  state.car = { bytes, name: file.name, built: false };
  say($("cartridge-source"), "Showing " + file.name + " as opened (" + bytesText(bytes.length) + "). Any change to the menu builds your list again.");
  setDownload(null, "Opening…");
  clearReport("Checking " + file.name + "…");
  request({ kind: "open", name: file.name, bytes }, []);
};

// A cartridge of this menu opened: its entries, programs and logo become
// the list, and the packing that rebuilds it byte for byte is chosen. The
// cartridge shown stays the one opened; its download is offered where the
// list builds the same bytes.
const openedAsList = (m) => {
  const x = m.extraction;
  const adding = state.adding;
  state.adding = false;
  if (!adding) state.entries = [];
  x.entries.forEach((e, i) => addEntry(e.title, nameFor(e.name, m.programs[i], []), m.programs[i], []));
  if (adding) {
    say($("list-message"), "Added the " + x.entries.length + " entries of " + state.car.name + " to the list.");
    if (m.logo && !state.logo) state.logo = m.logo;
    drawLogo();
    changed();
    return;
  }
  state.logo = m.logo;
  state.logoName = m.logo ? "logo.raw" : "";
  drawLogo();
  const pack = x.options && x.options.indexOf("--pack") >= 0 ? x.options[x.options.indexOf("--pack") + 1] : "auto";
  $("packing").value = pack;
  $("cartridge-type").value = x.options && x.options.indexOf("--type") >= 0 ? x.options[x.options.indexOf("--type") + 1] : "42";
  state.lines = null;
  showEntries();
  showCommandLine();
  const n = x.entries.length;
  const what = "Opened " + state.car.name + " as a list of " + n + (n === 1 ? " entry" : " entries") + (m.logo ? " and its logo" : "");
  if (x.options) {
    state.car.built = true;
    setDownload(state.car.bytes);
    say($("list-message"), what + ": it builds the same cartridge byte for byte.");
  } else {
    say($("list-message"), what + ". Another release of Tarvolin built it: the list builds a cartridge of the same entries in this release's layout when you change it.", "warn");
  }
  for (const note of x.notes) $("list-message").textContent += " " + sentence(note);
};

// The cartridge Download gives: `bytes`, or none while `why` (such as
// "Building…") says what it waits for.
let offeredCar = null;
const setDownload = (bytes, why) => {
  offeredCar = bytes;
  const button = $("download-car");
  button.disabled = !bytes;
  button.textContent = bytes || !why ? "Download " + state.carName : why;
};

const clearReport = (text) => {
  $("problems").replaceChildren();
  $("report-entries").tBodies[0].replaceChildren();
  $("room-text").textContent = text;
};

const clearCartridge = (text) => {
  state.car = null;
  setDownload(null);
  $("screens").replaceChildren();
  say($("cartridge-source"), text);
  clearReport("");
  say($("screen-message"), "");
  setRoom(null);
};

const showBuild = (m, since) => {
  // Each message beside the entry of its line; the others above.
  for (const e of state.entries) {
    e.buildMessages = [];
    e.packedMessage = "";
  }
  const loose = [];
  for (const message of m.build.messages) {
    const entry = message.line > 0 ? state.entries[message.line - 1] : null;
    if (entry && message.kind === "packed") entry.packedMessage = message.text;
    else if (entry) entry.buildMessages.push(message);
    else loose.push(message.text);
  }
  state.lines = m.build.entries;
  state.linesFor = state.entries.map((x) => x.id).join();
  showLetters();
  state.leftOut = [];
  [...$("entries").children].forEach((li, i) => {
    const e = state.entries[i];
    const verdict = li.querySelector(".verdict");
    const said = m.build.entries[i];
    const outcome = (e.outcome = said ? said.outcome : "not read");
    li.classList.toggle("beyond", !said);
    let words = "", kind = "";
    if (!said) {
      words = paged()
        ? "The build reads no further into the menu list: this line is not on the cartridge."
        : "The menu holds " + menuEntries + " entries: the build reads no further, so this one is not on the cartridge.";
      kind = "warn";
    } else if (e.buildMessages.length) {
      words = "The build says: " + e.buildMessages.map((x) => x.text).join(" ") + " " + buildMeaning(e.buildMessages[0].kind);
      kind = "bad";
    } else if (outcome === "not a program") {
      words = "Not a binary-load file (it does not start with $FF $FF, or none of its segments can be loaded): the build leaves it off, as the command line does, without a message.";
      kind = "bad";
    }
    if (kind === "bad" || (!said && e.name !== null)) state.leftOut.push("Line " + (i + 1) + ", “" + entryName(e) + "”: not on the cartridge. " + words);
    say(verdict, words || (outcome === "placed" ? "Checking…" : ""), kind);
    verdict.classList.add("verdict");
    setMark(li, kind || (outcome === "placed" ? "busy" : ""), kind === "bad" ? "Not on the cartridge" : kind ? "Not read by the build" : outcome === "placed" ? "Checking…" : "");
  });
  showSummary(null);
  if (!m.car) {
    state.settled = m.id;
    clearCartridge("No cartridge was built: " + (loose.join(" ") || "the build failed."));
    return;
  }
  state.car = { bytes: m.car, name: "tarvolin.car", built: true };
  setDownload(m.car);
  say($("cartridge-source"), "Built from your list" + (state.logo ? " and logo" : "") + " (" + bytesText(m.car.length) + ")." +
    (loose.length ? " The build says: " + loose.join(" ") : ""), loose.length ? "warn" : "");
  showScreen(m.screen);
  state.timings[m.id] = { built: since };
};

// What a message of the build means for its entry, by its kind.
const buildMeaning = (kind) => {
  if (kind === "program-too-large" || kind === "menu-full" || kind === "rom-no-bank") return "It does not fit on the cartridge; the other programs are built.";
  if (kind === "cannot-load" || kind === "rom-car-type" || kind === "rom-damaged") return "It is not on the cartridge.";
  return "";
};

const showScreen = (screen) => {
  const screens = $("screens");
  if (screen.shown < 0) {
    screens.replaceChildren();
    say($("screen-message"), "The test machine shows no picture of this file.", "bad");
    return;
  }
  const canvases = [...screens.querySelectorAll("canvas")];
  while (canvases.length > screen.pictures.length) canvases.pop().remove();
  screen.pictures.forEach((pixels, i) => {
    let canvas = canvases[i];
    if (!canvas) {
      canvas = document.createElement("canvas");
      canvas.setAttribute("role", "img");
      screens.append(canvas);
    }
    canvas.width = screen.width;
    canvas.height = screen.height;
    canvas.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer), screen.width, screen.height), 0, 0);
    canvas.setAttribute("aria-label", screen.pictures.length > 1
      ? "Page " + (i + 1) + " of the menu as the test machine shows it"
      : "The menu screen as the test machine shows it");
  });
  say($("screen-message"), screen.shown ? "" : "The menu does not come up: this is what the test machine shows.", screen.shown ? "" : "bad");
};

const setRoom = (room) => {
  const bar = $("room");
  $("room-used").style.width = room ? Math.min(100, room.usedPercent) + "%" : "0";
  bar.setAttribute("aria-valuenow", room ? String(room.usedPercent) : "0");
  bar.classList.toggle("full", !!room && room.free === 0);
  $("room-text").textContent = room
    ? bytesText(room.used) + " used, " + bytesText(room.free) + " free of " + grouped(room.capacity) + " (" + room.usedPercent.toFixed(1) + " % used)."
    : "";
};

const startText = (s) => (s ? s.text || s.result : "");

// The checker's report: first of the starts only (full false), then in
// full, as tarvolin-check gives it.
const showReport = (report, since, full) => {
  state.report = report;
  if (!full) state.starts = report;
  if (full) state.settled = state.request;
  const timing = state.timings[state.request];
  if (state.car && state.car.built && timing) timing[full ? "full" : "checked"] = since;
  setRoom(report.room || null);
  if (!report.room) $("room-text").textContent = report.menuCartridge === false ? "Not a cartridge of this menu." : "";

  const problems = $("problems");
  const items = [];
  // Everything the build left out, then the checker's problems, then the
  // programs the cartridge holds only in part.
  const ownList = state.car && state.car.built;
  const damaged = (report.entries || []).filter((e) => (e.warnings || []).some((w) => w.kind === "damaged"));
  const lines = [...(ownList ? state.leftOut || [] : []), ...report.problems,
    ...damaged.map((e) => "Entry " + e.name + ", “" + e.title + "”: " +
      (e.warnings.find((w) => w.kind === "damaged").text))];
  for (const p of lines) {
    const li = document.createElement("li");
    li.textContent = p;
    items.push(li);
  }
  if (!items.length) {
    const li = document.createElement("li");
    li.className = "none";
    li.textContent = report.verdict;
    items.push(li);
  }
  problems.replaceChildren(...items);

  // The entries, those with problems first.
  const stored = (report.entries || []).filter((e) => e.stored);
  const failed = (e) => (e.start && e.start.failed) || !!e.unreachable;
  // The run segment the build adds to a program without one is routine:
  // said in the details, no warning.
  const troubled = (e) => failed(e) || (e.warnings || []).some((w) => w.kind !== "added-run");
  // Failed starts first, then warnings, then the rest, each in menu order.
  const rank = (e) => (failed(e) ? 0 : troubled(e) ? 1 : 2);
  stored.sort((a, b) => rank(a) - rank(b));
  const rows = stored.map((e) => {
    const tr = document.createElement("tr");
    if (troubled(e)) tr.className = failed(e) ? "failed" : "warned";
    const cell = (text, number) => {
      const td = document.createElement("td");
      td.textContent = text;
      if (number) td.className = "number";
      tr.append(td);
    };
    cell(e.name);
    cell(e.title);
    cell(bytesText(e.bytes), true);
    cell(e.unreachable ? "cannot be chosen: " + e.unreachable : startText(e.start));
    cell((e.warnings || []).map((w) => sentence(w.text)).join(" "));
    return tr;
  });
  $("report-entries").tBodies[0].replaceChildren(...rows);

  // Beside each entry of the list: its simulated start and warnings.
  if (state.car && state.car.built) {
    const numbers = entryNumbers();
    [...$("entries").children].forEach((li, i) => {
      const e = state.entries[i];
      if (e.outcome !== "placed") return;
      const found = (report.entries || [])[numbers[i]];
      const verdict = li.querySelector(".verdict");
      if (!found || !found.stored) {
        say(verdict, "Not on the cartridge.", "bad");
        setMark(li, "bad", "Not on the cartridge");
      } else {
        // After a colon the checker's phrase as it is, then a full stop.
        const phrase = (t) => t + (/[.!?]$/.test(t) ? "" : ".");
        const words = [found.unreachable ? "Cannot be chosen: " + phrase(found.unreachable) : "Simulated start: " + phrase(startText(found.start))];
        if (found.entryKind === "rom" && found.rom)
          words.unshift("A cartridge ROM of " + found.rom.bytes / 1024 + " KB in bank " + found.rom.bank + ".");
        for (const w of found.warnings || []) words.push(sentence(w.text));
        // Characters the menu cannot show come out as blanks.
        const screen = report.screen || {};
        const page = (screen.pages || [screen.rows || []])[Math.floor(numbers[i] / pageEntries)] || [];
        const row = page[numbers[i] % pageEntries];
        const shown = row && row.includes(". ") ? row.slice(row.indexOf(". ") + 2).trimEnd() : null;
        const typed = characters(e.title).slice(0, titleCharacters).join("").trimEnd();
        if (shown !== null && shown !== typed) words.push("The menu shows the title as “" + shown + "”.");
        if (e.packedMessage) words.push("The build says: " + e.packedMessage + " It is stored packed to fit, and loads more slowly.");
        const kind = failed(found) ? "bad" : troubled(found) ? "warn" : "good";
        say(verdict, words.join(" "), kind);
        setMark(li, kind, kind === "bad" ? "Does not start" : kind === "warn" ? "Starts, with warnings" : "Starts");
      }
      verdict.classList.add("verdict");
    });
    const t = state.timings[state.request] || {};
    $("timing").textContent = "Built and pictured " + Math.round(t.built || 0) + " ms after the change, every start checked after " +
      Math.round(t.checked || since) + " ms" + (full ? ", the whole check done after " + Math.round(since) + " ms." : "; watching the programs after their start…");
  }
  showSummary(report, lines.length);
  if (report.screen && report.screen.rows) {
    const canvas = $("screens").querySelector("canvas");
    if (canvas) canvas.setAttribute("aria-label", "The menu screen as the test machine shows it: " +
      report.screen.rows.map((r, i) => (r.trim() ? String.fromCharCode(65 + i) + " " + r.trim() : "")).filter(Boolean).join(", "));
  }
};

// The one line at the top: programs, entries, pages, packed, not placed,
// failing starts and room, of the cartridge shown.
const showSummary = (report, problemCount) => {
  const programs = state.entries.filter((e) => e.name !== null).length;
  if (!programs && !state.car) return ($("summary").textContent = "");
  const parts = [];
  const count = (n, one, many) => grouped(n) + " " + (n === 1 ? one : many);
  if (state.car && state.car.built) {
    parts.push(count(programs, "program", "programs"));
    const placed = state.entries.filter((e) => e.outcome === "placed");
    parts.push(count(placed.length, "entry", "entries") + " on " + count(Math.max(1, Math.ceil(placed.length / pageEntries)), "page", "pages"));
    parts.push(grouped(placed.filter((e) => e.packedMessage).length) + " packed");
    const out = (state.leftOut || []).length;
    parts.push(grouped(out) + " not placed");
  } else if (state.car) {
    parts.push(state.car.name + " as opened");
  }
  if (report) {
    const failing = (report.entries || []).filter((e) => e.offered && e.start && e.start.failed).length;
    parts.push(count(failing, "failing start", "failing starts"));
    if (report.room) parts.push(bytesText(report.room.free) + " free");
    if (problemCount) parts.push(count(problemCount, "problem", "problems") + " (see Problems)");
  } else {
    parts.push("checking…");
  }
  $("summary").textContent = parts.join(" · ");
  $("summary").className = report && problemCount ? "bad" : "";
};
