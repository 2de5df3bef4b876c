// The menu list: the entries, the files given to the page (programs, a
// menu list with its programs, a logo, a cartridge), and editing them.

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
  if (!state.adding) state.entries = [];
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
  state.adding = false;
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

// A cartridge to open: a CAR file of a type the checker reads, or a file
// named .car that has no CAR header. A CAR file of another type, such as a
// cartridge ROM's, is an entry, for the build to decide on.
const isCartridge = async (f) => {
  const head = new Uint8Array(await f.slice(0, 8).arrayBuffer());
  if (new TextDecoder().decode(head.slice(0, 4)) !== "CART") return /\.car$/i.test(f.name);
  const type = head.length < 8 ? -1 : ((head[4] << 24) | (head[5] << 16) | (head[6] << 8) | head[7]) >>> 0;
  return !state.limits || state.limits.cartridgeTypes.includes(type);
};
const isLogo = (f) => /\.raw$/i.test(f.name) || /^image\//.test(f.type) || /\.(png|gif|jpe?g)$/i.test(f.name);
const isList = (f) => /\.txt$/i.test(f.name);

// Asks, where the list holds entries, whether a list or cartridge opened
// replaces them or is added after them: "replace", "add" or "cancel".
const askOpen = (name) => {
  if (!state.entries.length) return Promise.resolve("replace");
  const dialog = $("open-choice");
  $("open-choice-text").textContent = "Open " + name + ": replace the " + state.entries.length +
    (state.entries.length === 1 ? " entry" : " entries") + " of your list, or add its entries after them?";
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => resolve(dialog.returnValue || "cancel"), { once: true });
    dialog.returnValue = "";
    dialog.showModal();
  });
};

const takeFiles = async (fileList) => {
  const files = [...fileList];
  if (!files.length) return;
  const cartridges = [];
  for (const f of files) if (await isCartridge(f)) cartridges.push(f);
  const lists = files.filter(isList);
  const opened = cartridges.length ? cartridges[cartridges.length - 1] : lists[0];
  if (opened) {
    const how = await askOpen(opened.name);
    if (how === "cancel") return;
    remember("the opening of " + opened.name);
    state.adding = how === "add";
    if (cartridges.length) return openCartridge(opened);
    if (lists.length > 1) say($("list-message"), lists.length + " menu lists were dropped: " + lists[0].name + " is opened.", "warn");
    return openList(lists[0], files.filter((f) => !isList(f)));
  }
  remember(files.length === 1 ? "the adding of " + files[0].name : "the adding of " + files.length + " files");
  const logos = files.filter(isLogo);
  if (logos.length && logos.length === files.length) return takeLogo(logos[0]);
  return fillMissing(files);
};

// --- Editing the entries ----------------------------------------------------

const move = (from, to, focusSelector) => {
  if (to < 0 || to >= state.entries.length || from === to) return;
  remember("the move of “" + (state.entries[from].title || "the empty entry") + "”");
  const [e] = state.entries.splice(from, 1);
  state.entries.splice(to, 0, e);
  changed();
  const row = $("entries").children[to];
  if (row && focusSelector) row.querySelector(focusSelector).focus();
  say($("list-message"), "Moved “" + (e.title || "the empty entry") + "” to line " + (to + 1) + " of the menu list.");
};

const remove = (index) => {
  remember("the removal of “" + (state.entries[index].title || "the empty entry") + "”");
  const [e] = state.entries.splice(index, 1);
  changed();
  say($("list-message"), "Removed “" + (e.title || "the empty entry") + "”.");
  const rows = $("entries").children;
  const next = rows[Math.min(index, rows.length - 1)];
  (next ? next.querySelector("input") : $("add-button")).focus();
};

const setTitle = (entry, input, noteArea) => {
  remember("the title “" + entry.title + "”", "title " + entry.id);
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
  $("download-list").disabled = !state.entries.length;
};

// After every change: the list shown again (unless only a title changed,
// whose box is being typed in), the cartridge built again and the session
// kept. Until the new build is in, no cartridge can be downloaded: the
// one there was belongs to the list as it was.
const changed = (redraw = true) => {
  if (redraw) showEntries();
  state.unsaved = state.entries.length > 0;
  build();
  keepSession();
};

// The command that builds the same cartridge from the downloads.
const showCommandLine = () => {
  const packing = $("packing").value;
  const name = state.carName;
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
  setDownload(null, "Building…");
  request({ kind: "build", list, programs: programsNamed(), logo: state.logo, packing: $("packing").value });
  showCommandLine();
};
