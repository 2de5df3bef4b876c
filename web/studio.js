// Tarvolin Studio, the page: the list of entries, the logo and what the
// worker (worker.js) answers: the cartridge, its menu screen and the
// checker's report. Every change builds the cartridge again from the menu
// list the page would download, so the cartridge is always the one that
// tarvolin builds from that list and the same files.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  // The menu's numbers, as the binding gives them when it is ready: the
  // characters of a title the menu shows, the entries it holds and those on
  // a page (letters A to Z), the logo's size (a byte a pixel).
  let titleCharacters = 24, menuEntries = 26, pageEntries = 26, logoWidth = 256, logoHeight = 16;
  let logoBytes = logoWidth * logoHeight;

  const state = {
    entries: [],      // {id, title, name, bytes (Uint8Array or null), notes: [], line}
    logo: null,       // Uint8Array, as the build takes it
    logoName: "",
    nextEntry: 1,
    request: 0,       // the newest request sent to the worker
    settled: 0,       // the newest request answered in full
    pending: 0,       // files being read
    sentAt: new Map(),
    car: null,        // the cartridge shown: {bytes, name, built}
    timings: [],      // per request: {built, checked} in ms after the change
  };
  window.studio = state;  // for the tests and the benchmark

  // --- Plain words ------------------------------------------------------------

  const grouped = (n) => n.toLocaleString("en-US");
  const bytesText = (n) => grouped(n) + (n === 1 ? " byte" : " bytes");
  // The menu's pages: more entries than one page holds.
  const paged = () => menuEntries > pageEntries;
  // The entry each row of the list becomes: what the last build said of its
  // line, else as the rows stand (one entry a line, or with pages one for
  // each line with a program); -1 for none.
  const entryNumbers = () => {
    let placed = 0;
    const current = state.lines && state.linesFor === state.entries.map((x) => x.id).join();
    return state.entries.map((e, i) => {
      const said = current && state.lines[i];
      if (said) return said.index;
      if (!paged()) return i < menuEntries ? i : -1;
      return e.bytes && e.name !== null && placed < menuEntries ? placed++ : -1;
    });
  };
  // An entry's letter, with its page where the menu has more than one.
  const letterOf = (n, pages) =>
    n < 0 ? "–" : String.fromCharCode(65 + (n % pageEntries)) + (pages > 1 ? " " + (Math.floor(n / pageEntries) + 1) : "");
  const pagesOf = (numbers) => Math.max(1, Math.ceil((Math.max(-1, ...numbers) + 1) / pageEntries));
  const showLetters = () => {
    const numbers = entryNumbers(), pages = pagesOf(numbers);
    [...$("entries").children].forEach((li, i) => {
      const letter = li.querySelector(".letter");
      letter.textContent = letterOf(numbers[i], pages);
      letter.title = (numbers[i] < 0 ? "No entry of the menu" : pages > 1 ? "Page " + (Math.floor(numbers[i] / pageEntries) + 1) : "Entry") + "; drag to move";
    });
  };
  const characters = (text) => Array.from(text);
  // The checker's phrases as sentences.
  const sentence = (t) => (t ? t[0].toUpperCase() + t.slice(1) + (/[.!?]$/.test(t) ? "" : ".") : "");
  const baseName = (path) => path.split(/[\\/]/).pop();
  const say = (element, text, kind) => {
    element.textContent = text;
    element.className = "message" + (kind ? " " + kind : "");
  };

  // A title from a file name: no extension, underscores as blanks, no bar
  // (it ends the title in the menu list), the characters the menu shows.
  const titleFromName = (name) => {
    const stem = name.replace(/\.[^.]*$/, "") || name;
    return characters(stem.replace(/_/g, " ").replace(/\|/g, "/").trim()).slice(0, titleCharacters).join("");
  };

  // --- The worker -------------------------------------------------------------

  // Workers of the same code (worker.js): `builders[0]` builds and
  // pictures the menu, all of `builders` share the starts of the entries,
  // all of `fulls` share the full check.
  let builders = [], fulls = [];
  const startWorker = () => {
    const source = $("studio-worker").textContent;
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    const start = () => {
      const worker = new Worker(url);
      worker.onmessage = (e) => receive(e.data);
      worker.onerror = (e) => {
        e.preventDefault();
        startHere(source);
      };
      return (message, transfer) => worker.postMessage(message, transfer || []);
    };
    const sharing = Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
    try {
      builders = Array.from({ length: sharing }, start);
      fulls = Array.from({ length: sharing }, start);
    } catch (e) {
      startHere(source);
    }
  };
  // Where the browser starts no worker from the page, the same code runs on
  // the page itself.
  const startHere = (source) => {
    const studioWorker = new Function(source + "\nreturn studioWorker;")();
    const handle = studioWorker((message) => setTimeout(() => receive(message), 0));
    builders = fulls = [(message) => handle(message)];
  };

  // The checks of a cartridge whose menu offers `entries`: the starts, then
  // the full check, each shared out among its workers, a run of entries
  // each.
  const checkCartridge = (id, name, bytes, entries) => {
    state.parts = { id, starts: [], full: [] };
    for (const [workers, full] of [[builders, false], [fulls, true]]) {
      const share = Math.max(1, Math.ceil(entries / workers.length));
      workers.forEach((send, i) => send({ id, kind: "check", name, bytes, full, first: i * share, count: share }));
    }
  };

  // One report from the parts: each entry from the part that started it,
  // and the problems as one check lists them: those of the whole cartridge
  // (every part has them, first), then those of the entries in order (each
  // part's last ones, from its failed starts).
  const joinParts = (parts) => {
    parts.sort((a, b) => a.first - b.first);
    const report = structuredClone(parts[0].report);
    const mine = (part, i) => i >= part.first && i < part.first + part.count;
    parts.forEach((part, k) => {
      const entries = part.report.entries || [];
      entries.forEach((e, i) => {
        if (mine(part, i)) report.entries[i] = e;
      });
      if (k === 0) return;
      const failed = entries.filter((e, i) => mine(part, i) && e.start && e.start.failed).length;
      report.problems.push(...part.report.problems.slice(part.report.problems.length - failed));
    });
    report.sound = report.problems.length === 0;
    return report;
  };

  const request = (message, transfer) => {
    message.id = ++state.request;
    state.sentAt.clear();  // answers to older requests are not shown
    state.sentAt.set(message.id, performance.now());
    builders[0](message, transfer);
  };

  let readyWorkers = 0;
  const receive = (m) => {
    if (m.kind === "ready") {
      // The page is ready once the worker that builds is.
      if (readyWorkers++) return;
      ({ titleCharacters, entries: menuEntries, pageEntries, logoWidth, logoHeight } = (state.limits = m.limits));
      logoBytes = logoWidth * logoHeight;
      $("menu-entries").textContent = menuEntries;
      showEntries();
      state.ready = performance.now();
      document.body.dataset.ready = "yes";
      say($("status"), "Ready.");
      return;
    }
    if (m.id !== state.request) return;  // a newer request is on its way
    const since = performance.now() - state.sentAt.get(m.id);
    if (m.kind === "built") {
      showBuild(m, since);
      if (m.car) checkCartridge(m.id, "tarvolin.car", m.car, m.screen.entries);
    } else if (m.kind === "opened") {
      showScreen(m.screen);
      checkCartridge(m.id, state.car.name, state.car.bytes, m.screen.entries);
    } else if (m.kind === "checked" && state.parts.id === m.id) {
      const parts = state.parts[m.full ? "full" : "starts"];
      parts.push(m);
      if (parts.length < (m.full ? fulls : builders).length) return;
      if (m.full) state.full = m.id;
      else if (state.full === m.id) return;  // the full check came first
      showReport(joinParts(parts), since, m.full);
    }
  };

  // --- The menu list ----------------------------------------------------------

  // The menu list as the page downloads it: one line an entry, the files by
  // their names.
  const listText = () => state.entries.map((e) => (e.name === null ? "" : e.title + "|" + e.name)).join("\n") + "\n";

  // The programs the list names, each once.
  const programsNamed = () => {
    const seen = new Map();
    for (const e of state.entries) if (e.bytes && !seen.has(e.name)) seen.set(e.name, e.bytes);
    return [...seen].map(([name, bytes]) => ({ name, bytes }));
  };

  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  // A name for a new program in the list: its file name, unless another
  // program of that name is on the list; then "name (2).xex" and so on.
  const nameFor = (fileName, bytes, notes) => {
    const holder = state.entries.find((e) => e.name === fileName && e.bytes);
    if (!holder) return fileName;
    if (sameBytes(holder.bytes, bytes)) {
      notes.push({ text: "The same file as the entry “" + holder.title + "”.", kind: "" });
      return fileName;
    }
    const dot = fileName.lastIndexOf(".");
    const stem = dot > 0 ? fileName.slice(0, dot) : fileName, ext = dot > 0 ? fileName.slice(dot) : "";
    let n = 2, name;
    do name = stem + " (" + n++ + ")" + ext;
    while (state.entries.some((e) => e.name === name));
    notes.push({ text: "Another program on the list is called " + fileName + ": this one is named " + name + " in menu.txt.", kind: "warn" });
    return name;
  };

  const addEntry = (title, name, bytes, notes) => {
    state.entries.push({ id: state.nextEntry++, title, name, bytes, notes: notes || [], buildMessages: [] });
  };

  const addPrograms = async (files) => {
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const notes = [];
      const name = nameFor(file.name, bytes, notes);
      if (file.name.includes("|")) notes.push({ text: "The title shows “/” for the “|” of the file name: a title in the menu list ends at “|”.", kind: "warn" });
      addEntry(titleFromName(file.name), name, bytes, notes);
    }
    say($("list-message"), files.length === 1 ? "Added " + files[0].name + "." : "Added " + files.length + " programs.");
    changed();
  };

  // Opens a menu list with the files dropped beside it: its lines replace
  // the entries, each naming its program by the file's name.
  const openList = async (listFile, files) => {
    let text = new TextDecoder().decode(await listFile.arrayBuffer());
    if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    const lines = text.split(/\r\n|\r|\n/);
    if (lines.length && lines[lines.length - 1] === "") lines.pop();
    const byName = new Map();
    for (const f of files) {
      if (!byName.has(f.name)) byName.set(f.name, []);
      byName.get(f.name).push(f);
    }
    state.entries = [];
    const used = new Set();
    let missing = 0;
    for (const line of lines) {
      const bar = line.indexOf("|");
      if (bar < 0) {
        addEntry("", null, null, [{ text: "An empty line of " + listFile.name + ": an empty entry.", kind: "warn" }]);
        continue;
      }
      const title = line.slice(0, bar), path = line.slice(bar + 1), name = baseName(path);
      const notes = [];
      const found = byName.get(name) || [];
      let bytes = null;
      if (found.length) {
        bytes = new Uint8Array(await found[0].arrayBuffer());
        used.add(name);
        if (found.length > 1) notes.push({ text: found.length + " files dropped are called " + name + ": the first one is used.", kind: "warn" });
      } else {
        missing++;
        notes.push({ text: "The list names " + path + ", which was not dropped with it: drop " + name + " on the page to add it.", kind: "bad" });
        if (path.includes("|"))
          notes.push({ text: "This line holds more than one “|”: the title ends at the first, and the rest, " + path + ", names the file.", kind: "warn" });
      }
      if (path !== name) notes.push({ text: "The list names " + path + "; the new list names it " + name + ".", kind: "" });
      addEntry(title, name, bytes, notes);
    }
    const extra = files.filter((f) => !used.has(f.name));
    say($("list-message"), "Opened " + listFile.name + ": " + lines.length + (lines.length === 1 ? " line" : " lines") +
      (missing ? ", " + missing + " of its programs not dropped with it" : "") + ".", missing ? "bad" : "");
    if (extra.length) await addPrograms(extra);
    else changed();
  };

  // Attaches a program dropped on its own to entries of an opened list
  // that name it and have none.
  const fillMissing = async (files) => {
    const rest = [];
    for (const f of files) {
      const waiting = state.entries.filter((e) => e.name === f.name && !e.bytes);
      if (!waiting.length) {
        rest.push(f);
        continue;
      }
      const bytes = new Uint8Array(await f.arrayBuffer());
      for (const e of waiting) {
        e.bytes = bytes;
        e.notes = e.notes.filter((n) => n.kind !== "bad");
      }
    }
    if (rest.length) await addPrograms(rest);
    else changed();
  };

  // --- Files given to the page ------------------------------------------------

  const isCartridge = async (f) =>
    /\.car$/i.test(f.name) || new TextDecoder().decode(await f.slice(0, 4).arrayBuffer()) === "CART";
  const isLogo = (f) => /\.raw$/i.test(f.name) || /^image\//.test(f.type) || /\.(png|gif|jpe?g)$/i.test(f.name);
  const isList = (f) => /\.txt$/i.test(f.name);

  const takeFiles = async (fileList) => {
    const files = [...fileList];
    if (!files.length) return;
    const cartridges = [];
    for (const f of files) if (await isCartridge(f)) cartridges.push(f);
    if (cartridges.length) return openCartridge(cartridges[cartridges.length - 1]);
    const lists = files.filter(isList);
    const others = files.filter((f) => !isList(f));
    if (lists.length) {
      if (lists.length > 1) say($("list-message"), lists.length + " menu lists were dropped: " + lists[0].name + " is opened.", "warn");
      return openList(lists[0], others);
    }
    const logos = others.filter(isLogo);
    if (logos.length && logos.length === others.length) return takeLogo(logos[0]);
    return fillMissing(others);
  };

  // --- Editing the entries ----------------------------------------------------

  const move = (from, to, focusSelector) => {
    if (to < 0 || to >= state.entries.length || from === to) return;
    const [e] = state.entries.splice(from, 1);
    state.entries.splice(to, 0, e);
    changed();
    const row = $("entries").children[to];
    if (row && focusSelector) row.querySelector(focusSelector).focus();
    say($("list-message"), "Moved “" + (e.title || "the empty entry") + "” to line " + (to + 1) + " of the menu list.");
  };

  const remove = (index) => {
    const [e] = state.entries.splice(index, 1);
    changed();
    say($("list-message"), "Removed “" + (e.title || "the empty entry") + "”.");
    const rows = $("entries").children;
    const next = rows[Math.min(index, rows.length - 1)];
    (next ? next.querySelector("input") : $("add-button")).focus();
  };

  const setTitle = (entry, input, noteArea) => {
    let title = input.value;
    const words = [];
    if (title.includes("|")) {
      title = title.replace(/\|/g, "/");
      words.push("A title cannot hold “|” (it ends the title in the menu list): “/” stands in its place.");
    }
    if (characters(title).length > titleCharacters) {
      title = characters(title).slice(0, titleCharacters).join("");
      words.push("The menu shows " + titleCharacters + " characters of a title.");
    }
    if (title !== input.value) {
      const at = input.selectionStart;
      input.value = title;
      input.setSelectionRange(at, at);
    }
    entry.titleNote = words.join(" ");
    noteArea.textContent = entry.titleNote;
    entry.title = title;
    changed(false);
  };

  let dragged = -1;
  const entryRow = (e, i) => {
    const li = document.createElement("li");
    li.draggable = true;
    li.dataset.entry = e.id;
    const letter = document.createElement("span");
    letter.className = "letter";
    const input = document.createElement("input");
    input.type = "text";
    input.value = e.title;
    input.setAttribute("aria-label", "Title of line " + (i + 1));
    input.disabled = e.name === null;
    const titleNote = document.createElement("p");
    titleNote.className = "message warn";
    titleNote.textContent = e.titleNote || "";
    input.addEventListener("input", () => setTitle(e, input, titleNote));
    input.addEventListener("keydown", (k) => {
      if (k.altKey && (k.key === "ArrowUp" || k.key === "ArrowDown")) {
        k.preventDefault();
        move(i, i + (k.key === "ArrowUp" ? -1 : 1), "input");
      }
    });
    const moves = document.createElement("span");
    moves.className = "moves";
    const button = (text, label, action) => {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = text;
      b.setAttribute("aria-label", label);
      b.addEventListener("click", action);
      moves.append(b);
      return b;
    };
    const name = e.title || "the empty entry";
    button("↑", "Move “" + name + "” up", () => move(i, i - 1, "button[aria-label^='Move'][aria-label$='up']")).disabled = i === 0;
    button("↓", "Move “" + name + "” down", () => move(i, i + 1, "button[aria-label$='down']")).disabled = i === state.entries.length - 1;
    button("Remove", "Remove “" + name + "”", () => remove(i));
    const file = document.createElement("span");
    file.className = "file";
    file.textContent = e.name === null ? "empty line" : e.name;
    const size = document.createElement("span");
    size.className = "size";
    size.textContent = e.bytes ? bytesText(e.bytes.length) : "";
    const verdict = document.createElement("p");
    verdict.className = "verdict message";
    const notes = document.createElement("ul");
    notes.className = "notes";
    for (const n of e.notes) {
      const item = document.createElement("li");
      item.textContent = n.text;
      if (n.kind) item.className = n.kind;
      notes.append(item);
    }
    li.append(letter, input, moves, file, size, titleNote, verdict, notes);
    titleNote.style.gridColumn = "2 / span 3";

    li.addEventListener("dragstart", (d) => {
      dragged = i;
      li.classList.add("dragging");
      d.dataTransfer.effectAllowed = "move";
      d.dataTransfer.setData("text/x-tarvolin-entry", String(i));
    });
    li.addEventListener("dragend", () => li.classList.remove("dragging"));
    li.addEventListener("dragover", (d) => {
      if (dragged < 0) return;
      d.preventDefault();
      li.classList.add("drop-before");
    });
    li.addEventListener("dragleave", () => li.classList.remove("drop-before"));
    li.addEventListener("drop", (d) => {
      if (dragged < 0) return;
      d.preventDefault();
      d.stopPropagation();
      const from = dragged;
      dragged = -1;
      move(from, from < i ? i - 1 : i, null);
    });
    return li;
  };

  const showEntries = () => {
    const list = $("entries");
    list.replaceChildren(...state.entries.map(entryRow));
    showLetters();
    $("empty-list").hidden = state.entries.length > 0;
    // Dropping on the end of the list moves an entry to the end.
    list.ondragover = (d) => {
      if (dragged >= 0) d.preventDefault();
    };
    list.ondrop = (d) => {
      if (dragged < 0) return;
      d.preventDefault();
      d.stopPropagation();
      const from = dragged;
      dragged = -1;
      move(from, state.entries.length - 1, null);
    };
    const url = $("download-list");
    if (url.href) URL.revokeObjectURL(url.href);
    if (state.entries.length) {
      url.href = URL.createObjectURL(new Blob([listText()], { type: "text/plain;charset=utf-8" }));
      url.removeAttribute("aria-disabled");
    } else {
      url.removeAttribute("href");
      url.setAttribute("aria-disabled", "true");
    }
  };

  // After every change: the list shown again (unless only a title changed,
  // whose box is being typed in) and the cartridge built again.
  const changed = (redraw = true) => {
    if (redraw) showEntries();
    else {
      const url = $("download-list");
      URL.revokeObjectURL(url.href);
      url.href = URL.createObjectURL(new Blob([listText()], { type: "text/plain;charset=utf-8" }));
    }
    build();
  };

  // The command that builds the same cartridge from the downloads.
  const showCommandLine = () => {
    const packing = $("packing").value;
    const name = $("download-car").download;
    $("with-logo").hidden = !state.logo;
    $("command-line").textContent = "tarvolin " + (packing === "auto" ? "" : "--pack " + packing + " ") + "menu.txt " +
      (state.logo ? "logo.raw " : "") + (/^[\w.-]+$/.test(name) ? name : "\"" + name + "\"");
  };

  const build = () => {
    if (!state.entries.length) {
      state.settled = ++state.request;
      clearCartridge("Add programs to build a cartridge.");
      return;
    }
    const list = new TextEncoder().encode(listText());
    request({ kind: "build", list, programs: programsNamed(), logo: state.logo, packing: $("packing").value });
    showCommandLine();
  };

  // --- The logo ---------------------------------------------------------------

  const drawLogo = () => {
    const canvas = $("logo-preview");
    const context = canvas.getContext("2d");
    const picture = context.createImageData(logoWidth, logoHeight);
    for (let i = 0; i < logoBytes; i++) {
      // As the build reads it: a short file repeats its last byte.
      const source = state.logo;
      const v = source && source.length ? source[Math.min(i, source.length - 1)] : 0;
      const on = v !== 0 ? 255 : 0;
      picture.data.set([on, on, on, 255], i * 4);
    }
    context.putImageData(picture, 0, 0);
    canvas.hidden = !state.logo;
    $("logo-remove").disabled = !state.logo;
    const link = $("download-logo");
    if (link.href) URL.revokeObjectURL(link.href);
    if (state.logo) {
      link.href = URL.createObjectURL(new Blob([state.logo], { type: "application/octet-stream" }));
      link.removeAttribute("aria-disabled");
    } else {
      link.removeAttribute("href");
      link.setAttribute("aria-disabled", "true");
    }
  };

  // A picture the browser opens, fitted into the logo's size on black with its
  // proportions kept, each pixel foreground where it is light.
  const pictureToLogo = async (file) => {
    const bitmap = await createImageBitmap(file);
    const canvas = document.createElement("canvas");
    canvas.width = logoWidth;
    canvas.height = logoHeight;
    const context = canvas.getContext("2d");
    context.fillStyle = "black";
    context.fillRect(0, 0, logoWidth, logoHeight);
    const scale = Math.min(logoWidth / bitmap.width, logoHeight / bitmap.height);
    const w = Math.max(1, Math.round(bitmap.width * scale)), h = Math.max(1, Math.round(bitmap.height * scale));
    context.drawImage(bitmap, Math.floor((logoWidth - w) / 2), Math.floor((logoHeight - h) / 2), w, h);
    const pixels = context.getImageData(0, 0, logoWidth, logoHeight).data;
    const logo = new Uint8Array(logoBytes);
    for (let i = 0; i < logoBytes; i++) {
      const light = 0.299 * pixels[i * 4] + 0.587 * pixels[i * 4 + 1] + 0.114 * pixels[i * 4 + 2];
      logo[i] = light >= 128 ? 255 : 0;
    }
    return { logo, size: bitmap.width + " × " + bitmap.height };
  };

  const takeLogo = async (file) => {
    try {
      if (/\.raw$/i.test(file.name)) {
        state.logo = new Uint8Array(await file.arrayBuffer());
        const n = state.logo.length;
        say($("logo-message"), "Logo " + file.name + (n === logoBytes ? "." : n < logoBytes
          ? ": " + bytesText(n) + ", fewer than " + grouped(logoBytes) + "; the rest repeats its last byte."
          : ": " + bytesText(n) + "; the bytes after the first " + grouped(logoBytes) + " are left out."));
      } else {
        const made = await pictureToLogo(file);
        state.logo = made.logo;
        say($("logo-message"), "Logo made from " + file.name + " (" + made.size + "), fitted into " + logoWidth + " × " + logoHeight + " in two colours.");
      }
    } catch (e) {
      say($("logo-message"), file.name + " cannot be opened as a picture: choose a PNG, GIF or JPEG file, or a .raw file.", "bad");
      return;
    }
    state.logoName = file.name;
    drawLogo();
    build();
  };

  const removeLogo = () => {
    state.logo = null;
    say($("logo-message"), "The menu shows its own banner.");
    drawLogo();
    build();
    $("logo-button").focus();
  };

  // --- The cartridge ----------------------------------------------------------

  const openCartridge = async (file) => {
    const bytes = new Uint8Array(await file.arrayBuffer());
    state.car = { bytes, name: file.name, built: false };
    say($("cartridge-source"), "Showing " + file.name + " as opened (" + bytesText(bytes.length) + "). Any change to the menu builds your list again.");
    setDownload(null);
    clearReport("Checking " + file.name + "…");
    request({ kind: "open", name: file.name, bytes }, []);
  };

  const setDownload = (bytes) => {
    const link = $("download-car");
    if (link.href) URL.revokeObjectURL(link.href);
    if (bytes) {
      link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      link.removeAttribute("aria-disabled");
    } else {
      link.removeAttribute("href");
      link.setAttribute("aria-disabled", "true");
    }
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
    for (const e of state.entries) e.buildMessages = [];
    const loose = [];
    for (const e of state.entries) e.packedMessage = "";
    for (const message of m.build.messages) {
      const entry = message.line > 0 ? state.entries[message.line - 1] : null;
      if (entry && message.packed) entry.packedMessage = message.text;
      else if (entry) entry.buildMessages.push(message.text);
      else loose.push(message.text);
    }
    state.lines = m.build.entries;
    state.linesFor = state.entries.map((x) => x.id).join();
    showLetters();
    [...$("entries").children].forEach((li, i) => {
      const e = state.entries[i];
      const verdict = li.querySelector(".verdict");
      const said = m.build.entries[i];
      const outcome = (e.outcome = said ? said.outcome : "not read");
      li.classList.toggle("beyond", !said);
      if (!said) say(verdict, paged()
        ? "The build reads no further into the menu list: this line is not on the cartridge."
        : "The menu holds " + menuEntries + " entries: the build reads no further, so this one is not on the cartridge.", "warn");
      else if (e.buildMessages.length) say(verdict, "The build says: " + e.buildMessages.join(" ") + " " + buildMeaning(e.buildMessages[0]), "bad");
      else if (outcome === "not a program") say(verdict, "Not a binary-load file (it does not start with $FF $FF, or none of its segments can be loaded): the build leaves it off, as the command line does, without a message.", "bad");
      else say(verdict, outcome === "placed" ? "Checking…" : "");
      verdict.classList.add("verdict");
    });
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

  const buildMeaning = (text) => {
    if (/^Error with/.test(text)) return "It does not fit on the cartridge; the other programs are built.";
    if (/^Load Error/.test(text)) return "It is not on the cartridge.";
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

  // What a check without problems showed. An entry that the test machine
  // followed only as far as it goes (an INIT routine that calls the OS
  // outside its stand-in, or still runs at the entry's limit) is no
  // failure, but neither is it shown to start.
  const soundVerdict = (report) => {
    const offered = (report.entries || []).filter((e) => e.offered);
    const partly = offered.filter((e) => e.start && e.start.result === "not simulated further");
    if (!partly.length) return "No problems: every entry the menu offers starts on the test machine.";
    const starts = offered.filter((e) => e.start && e.start.result === "starts").length;
    const letters = partly.map((e) => e.letter + (report.pages > 1 ? " " + e.page : "")).join(", ");
    return "No problems: " + starts + " of the " + offered.length + " entries the menu offers " +
      (starts === 1 ? "starts" : "start") + " on the test machine; " + letters + " " +
      (partly.length === 1 ? "was" : "were") +
      " followed only as far as it goes (not simulated further), with no failure up to there.";
  };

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
    for (const p of report.problems) {
      const li = document.createElement("li");
      li.textContent = p;
      items.push(li);
    }
    if (!items.length) {
      const li = document.createElement("li");
      li.className = "none";
      li.textContent = soundVerdict(report);
      items.push(li);
    }
    problems.replaceChildren(...items);

    // The entries, those with problems first.
    const stored = (report.entries || []).filter((e) => e.stored);
    const failed = (e) => (e.start && e.start.failed) || !!e.unreachable;
    const troubled = (e) => failed(e) || (e.warnings || []).length > 0;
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
      cell(e.letter + (report.pages > 1 ? " " + e.page : ""));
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
        } else {
          // After a colon the checker's phrase as it is, then a full stop.
          const phrase = (t) => t + (/[.!?]$/.test(t) ? "" : ".");
          const words = [found.unreachable ? "Cannot be chosen: " + phrase(found.unreachable) : "Simulated start: " + phrase(startText(found.start))];
          for (const w of found.warnings || []) words.push(sentence(w.text));
          // Characters the menu cannot show come out as blanks.
          const screen = report.screen || {};
          const page = (screen.pages || [screen.rows || []])[Math.floor(numbers[i] / pageEntries)] || [];
          const row = page[numbers[i] % pageEntries];
          const shown = row && row.includes(". ") ? row.slice(row.indexOf(". ") + 2).trimEnd() : null;
          const typed = characters(e.title).slice(0, titleCharacters).join("").trimEnd();
          if (shown !== null && shown !== typed) words.push("The menu shows the title as “" + shown + "”.");
          if (e.packedMessage) words.push("The build says: " + e.packedMessage + " It is stored packed to fit, and loads more slowly.");
          say(verdict, words.join(" "), failed(found) ? "bad" : troubled(found) ? "warn" : "good");
        }
        verdict.classList.add("verdict");
      });
      const t = state.timings[state.request] || {};
      $("timing").textContent = "Built and pictured " + Math.round(t.built || 0) + " ms after the change, every start checked after " +
        Math.round(t.checked || since) + " ms" + (full ? ", the whole check done after " + Math.round(since) + " ms." : "; watching the programs after their start…");
    }
    if (report.screen && report.screen.rows) {
      const canvas = $("screens").querySelector("canvas");
      if (canvas) canvas.setAttribute("aria-label", "The menu screen as the test machine shows it: " +
        report.screen.rows.map((r, i) => (r.trim() ? String.fromCharCode(65 + i) + " " + r.trim() : "")).filter(Boolean).join(", "));
    }
  };

  // --- Start ------------------------------------------------------------------

  // Files are read in the background; `pending` counts the reads going on.
  const reading = (work) => {
    state.pending++;
    work.catch((e) => say($("list-message"), "The files cannot be read: " + e.message, "bad")).finally(() => state.pending--);
  };

  const chooser = (button, input, take) => {
    $(button).addEventListener("click", () => $(input).click());
    $(input).addEventListener("change", () => {
      const files = [...$(input).files];
      $(input).value = "";
      reading(take(files));
    });
  };
  chooser("add-button", "add-files", (files) => fillMissing(files));
  chooser("open-button", "open-files", takeFiles);
  chooser("logo-button", "logo-file", async (files) => files.length && takeLogo(files[0]));
  $("logo-remove").addEventListener("click", removeLogo);
  // The cartridge's file name: tarvolin.car unless the user gives another.
  $("car-name").addEventListener("input", () => {
    let name = $("car-name").value.trim().replace(/[\\/:*?"<>|]/g, "_") || "tarvolin.car";
    if (!/\.car$/i.test(name)) name += ".car";
    $("download-car").download = name;
    $("download-car").textContent = "Download " + name;
    showCommandLine();
  });
  $("packing").addEventListener("change", build);

  let depth = 0;
  document.addEventListener("dragenter", (d) => {
    if (d.dataTransfer.types.includes("Files")) document.body.classList.toggle("dropping", ++depth > 0);
  });
  document.addEventListener("dragleave", () => document.body.classList.toggle("dropping", --depth > 0));
  document.addEventListener("dragover", (d) => {
    if (d.dataTransfer.types.includes("Files")) d.preventDefault();
  });
  document.addEventListener("drop", (d) => {
    depth = 0;
    document.body.classList.remove("dropping");
    if (!d.dataTransfer.files.length) return;
    d.preventDefault();
    reading(takeFiles(d.dataTransfer.files));
  });

  drawLogo();
  showEntries();
  clearCartridge("Add programs to build a cartridge.");
  startWorker();
})();
