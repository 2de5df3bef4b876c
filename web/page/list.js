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

// What a file given as a program is, by its first bytes and its length:
// {kind: "program" | "rom" | "cartridge" | "list" | "logo" | "too large" |
// "unknown", type (a CAR file's)}. Binary-load files start with $FF $FF; a
// CAR file with "CART" and its type (types 1 and 2, standard 8 and 16 KB
// cartridges, are ROM entries, as is a file of exactly 8 or 16 KB); a menu
// list is text with a bar.
// A file's first bytes, and its CAR type by its header: null for a file
// that does not start with "CART" (bytes of a header cut short count as 0).
const headOf = async (f) => {
  const head = new Uint8Array(await f.slice(0, 8).arrayBuffer());
  if (new TextDecoder().decode(head.slice(0, 4)) !== "CART") return { head, carType: null };
  const carType = ((head[4] << 24) | (head[5] << 16) | (head[6] << 8) | head[7]) >>> 0;
  return { head, carType };
};

const fileKind = async (f) => {
  if (isLogo(f)) return { kind: "logo" };
  const { head, carType } = await headOf(f);
  if (carType !== null) return { kind: carType === 1 || carType === 2 ? "rom" : "cartridge", type: carType };
  if (f.size > ((state.limits && state.limits.programBytes) || Infinity)) return { kind: "too large" };
  if (head[0] === 0xff && head[1] === 0xff) return { kind: "program" };
  if (f.size === 8192 || f.size === 16384) return { kind: "rom" };
  if (isList(f)) return { kind: "list" };
  // Text with a bar in its first lines reads as a menu list.
  const start = new Uint8Array(await f.slice(0, 4096).arrayBuffer());
  if (start.length && !start.includes(0)) {
    const text = new TextDecoder().decode(start);
    if (/^[^\r\n|]*\|[^\r\n]*$/m.test(text)) return { kind: "list" };
  }
  return { kind: "unknown" };
};

// Why a file cannot be an entry, in words, or "" when it can.
const notAnEntry = (f, k) => {
  if (k.kind === "cartridge") return f.name + " is a cartridge image (CAR type " + k.type + "), not a program: open it with “Open a list or cartridge…” to see it or take its entries.";
  if (k.kind === "too large") return f.name + " has " + bytesText(f.size) + ", more than the whole cartridge holds (" + bytesText(state.limits.programBytes) + " for one program): no Atari program is that long.";
  if (k.kind === "unknown") return f.name + " is no Atari program: a binary-load file (XEX) starts with $FF $FF, a cartridge ROM has 8 or 16 KB.";
  return "";
};

// A turn of the event loop, so that reading many files never holds the
// page's thread for long.
const breathe = () => new Promise((resolve) => setTimeout(resolve, 0));

const addPrograms = async (files) => {
  const refused = [];
  let added = 0;
  for (const [n, file] of files.entries()) {
    if (n % 16 === 15) await breathe();
    const k = await fileKind(file);
    if (k.kind === "logo") {
      await takeLogo(file);
      continue;
    }
    if (k.kind === "list") {
      refused.push(file.name + " is a menu list: open it with “Open a list or cartridge…”, with its programs.");
      continue;
    }
    const why = notAnEntry(file, k);
    if (why) {
      refused.push(why);
      continue;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const notes = [];
    const name = nameFor(file.name, bytes, notes);
    if (file.name.includes("|")) notes.push({ text: "The title shows “/” for the “|” of the file name: a title in the menu list ends at “|”.", kind: "warn" });
    addEntry(titleFromName(file.name), name, bytes, notes);
    if (k.kind === "rom") state.entries[state.entries.length - 1].kind = "ROM";
    added++;
  }
  const said = added === 1 && files.length === 1 ? "Added " + files[0].name + "." : added ? "Added " + added + (added === 1 ? " program." : " programs.") : "";
  say($("list-message"), [said, ...refused].filter(Boolean).join(" "), refused.length ? "bad" : "");
  if (added) changed();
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
      e.version = (e.version || 0) + 1;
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
  const { carType } = await headOf(f);
  if (carType === null) return /\.car$/i.test(f.name);
  return !state.limits || state.limits.cartridgeTypes.includes(carType);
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
  // A picture among programs is the logo, and only that.
  const logos = files.filter(isLogo), programs = files.filter((f) => !isLogo(f));
  if (logos.length) await takeLogo(logos[logos.length - 1]);
  if (programs.length) await fillMissing(programs);
};

// Files given to "Add programs…": a menu list among them opens as a list
// (with the others as its programs), a picture becomes the logo; the rest
// are programs.
const addFiles = async (files) => {
  const kinds = [];
  for (const [n, f] of files.entries()) {
    if (n % 32 === 31) await breathe();
    kinds.push(await fileKind(f));
  }
  if (kinds.some((k) => k.kind === "list")) {
    const list = files[kinds.findIndex((k) => k.kind === "list")];
    const how = await askOpen(list.name);
    if (how === "cancel") return;
    remember("the opening of " + list.name);
    state.adding = how === "add";
    return openList(list, files.filter((f) => f !== list));
  }
  remember(files.length === 1 ? "the adding of " + files[0].name : "the adding of " + files.length + " programs");
  const logos = files.filter((f, i) => kinds[i].kind === "logo");
  if (logos.length) await takeLogo(logos[logos.length - 1]);
  const programs = files.filter((f, i) => kinds[i].kind !== "logo");
  if (programs.length) await fillMissing(programs);
};

// --- Editing the entries ----------------------------------------------------

// The entries selected (their ids) and the row the keyboard is on.
const selected = new Set();
let currentRow = 0;

const entryName = (e) => e.title || (e.name === null ? "the empty line" : "the untitled entry");

// Moves the entries at `indices` (in list order) so that the first lands
// at `to`, keeping their order: one step to undo.
const moveEntries = (indices, to, what) => {
  if (!indices.length) return;
  const moving = indices.map((i) => state.entries[i]);
  const rest = state.entries.filter((e, i) => !indices.includes(i));
  to = Math.max(0, Math.min(to, rest.length));
  if (rest.slice(0, to).concat(moving, rest.slice(to)).every((e, i) => e === state.entries[i])) return;
  remember(what);
  state.entries = rest.slice(0, to).concat(moving, rest.slice(to));
  changed();
  return to;
};

const move = (from, to, focusSelector) => {
  if (to < 0 || to >= state.entries.length || from === to) return;
  const e = state.entries[from];
  moveEntries([from], to, "the move of “" + entryName(e) + "”");
  currentRow = to;
  const row = $("entries").children[to];
  if (row && focusSelector) focusIn(row, focusSelector);
  say($("list-message"), "Moved “" + entryName(e) + "” to line " + (to + 1) + " of the menu list.");
};

const removeEntries = (indices, what) => {
  if (!indices.length) return;
  remember(what);
  const gone = new Set(indices.map((i) => state.entries[i]));
  state.entries = state.entries.filter((e) => !gone.has(e));
  for (const e of gone) selected.delete(e.id);
  changed();
};

const remove = (index) => {
  const e = state.entries[index];
  removeEntries([index], "the removal of “" + entryName(e) + "”");
  say($("list-message"), "Removed “" + entryName(e) + "”.");
  const rows = $("entries").children;
  currentRow = Math.min(index, rows.length - 1);
  const next = rows[currentRow];
  next ? focusIn(next, "input.title") : $("add-button").focus();
};

const setTitle = (entry, input, row) => {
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
  entry.title = title;
  showTitleNote(entry, row);
  changed(false);
};

// Beside the title: why it was changed as typed, or that it is empty.
const showTitleNote = (e, row) => {
  const note = row.querySelector(".title-note");
  const empty = e.name !== null && !e.title.trim();
  note.textContent = e.titleNote || (empty ? "The title is empty: the menu shows only the entry's letter." : "");
  row.classList.toggle("untitled", empty);
};

// The rows of the list: the keyboard is on one of them at a time (its
// controls take Tab; ↑ and ↓ go to the same control of the row before or
// after), so that Tab leaves the list in one step however long it is.
const focusIn = (row, selector) => {
  setCurrentRow([...$("entries").children].indexOf(row));
  (row.querySelector(selector) || row.querySelector("input.title")).focus();
};
const setCurrentRow = (index) => {
  const rows = $("entries").children;
  if (!rows.length) return;
  currentRow = Math.max(0, Math.min(index, rows.length - 1));
  [...rows].forEach((li, i) =>
    li.querySelectorAll("input, button").forEach((c) => (c.tabIndex = i === currentRow ? 0 : -1)));
};

let dragged = -1;
// A row is made once for an entry and kept while the entry is unchanged
// (moving it moves the row), so that an edit of a long list redraws
// little: what depends on the row's place is set by placeRow.
const entryRow = (e) => {
  const at = () => state.entries.indexOf(e);
  const li = document.createElement("li");
  li.dataset.version = String(e.version || 0);
  li.dataset.entry = e.id;
  li.classList.toggle("picked", selected.has(e.id));
  const add = (tag, className, text) => {
    const element = document.createElement(tag);
    if (className) element.className = className;
    if (text !== undefined) element.textContent = text;
    li.append(element);
    return element;
  };
  const name = entryName(e);
  const pick = add("input", "pick");
  pick.type = "checkbox";
  pick.checked = selected.has(e.id);
  pick.setAttribute("aria-label", "Select “" + name + "”");
  pick.addEventListener("click", (c) => pickEntry(e, at(), pick.checked, c.shiftKey));
  const letter = add("span", "letter");
  letter.draggable = true;
  const input = add("input", "title");
  input.type = "text";
  input.value = e.title;
  input.disabled = e.name === null;
  input.addEventListener("input", () => setTitle(e, input, li));
  add("span", "size", e.bytes ? bytesText(e.bytes.length) : "");
  add("span", "kind", e.name === null ? "empty line" : e.kind || "program");
  const mark = add("span", "mark");
  mark.setAttribute("role", "img");
  const more = add("button", "more", "▸");
  more.type = "button";
  more.setAttribute("aria-expanded", "false");
  more.setAttribute("aria-label", "What the build and the check say of “" + name + "”");
  const button = (text, label, action) => {
    const b = add("button", "move", text);
    b.type = "button";
    b.setAttribute("aria-label", label);
    b.addEventListener("click", action);
    return b;
  };
  button("↑", "Move “" + name + "” up", () => move(at(), at() - 1, "button[aria-label$='up']")).classList.add("up");
  button("↓", "Move “" + name + "” down", () => move(at(), at() + 1, "button[aria-label$='down']")).classList.add("down");
  button("✕", "Remove “" + name + "”", () => remove(at()));
  add("p", "title-note message warn");
  const details = add("div", "details");
  details.hidden = !e.open;
  more.setAttribute("aria-expanded", String(!!e.open));
  more.textContent = e.open ? "▾" : "▸";
  more.addEventListener("click", () => {
    e.open = details.hidden;
    details.hidden = !e.open;
    more.setAttribute("aria-expanded", String(e.open));
    more.textContent = e.open ? "▾" : "▸";
  });
  const file = document.createElement("p");
  file.className = "file";
  file.textContent = e.name === null ? "empty line" : e.name;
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
  details.append(file, verdict, notes);
  showTitleNote(e, li);
  // A note of its own that is bad or a warning marks the row until the
  // check says more.
  const worst = e.notes.some((n) => n.kind === "bad") ? "bad" : e.notes.some((n) => n.kind === "warn") ? "warn" : "";
  setMark(li, worst || "", worst ? "See the notes" : "");

  li.addEventListener("focusin", () => {
    if (currentRow !== at()) setCurrentRow(at());
  });
  li.addEventListener("keydown", (k) => {
    if (k.key !== "ArrowUp" && k.key !== "ArrowDown") return;
    if (k.target.tagName === "SELECT") return;
    k.preventDefault();
    const by = k.key === "ArrowUp" ? -1 : 1;
    const control = k.target.classList.contains("title") ? "input.title" : k.target.classList.contains("pick") ? "input.pick"
      : k.target.classList.contains("more") ? "button.more" : "input.title";
    if (k.altKey) return move(at(), at() + by, control);
    const next = $("entries").children[at() + by];
    if (next) focusIn(next, control);
  });

  letter.addEventListener("dragstart", (d) => {
    dragged = at();
    li.classList.add("dragging");
    d.dataTransfer.effectAllowed = "move";
    d.dataTransfer.setData("text/x-tarvolin-entry", String(at()));
  });
  letter.addEventListener("dragend", () => li.classList.remove("dragging"));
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
    const to = at();
    move(from, from < to ? to - 1 : to, null);
  });
  return li;
};

// What of a row depends on its place in the list.
const placeRow = (li, e, i) => {
  li.querySelector("input.title").setAttribute("aria-label", "Title of line " + (i + 1));
  // The buttons' names follow the title as it was edited.
  const name = entryName(e);
  li.querySelector(".pick").setAttribute("aria-label", "Select “" + name + "”");
  li.querySelector("button.more").setAttribute("aria-label", "What the build and the check say of “" + name + "”");
  li.querySelector("button.up").setAttribute("aria-label", "Move “" + name + "” up");
  li.querySelector("button.down").setAttribute("aria-label", "Move “" + name + "” down");
  li.querySelector("button[aria-label^='Remove']").setAttribute("aria-label", "Remove “" + name + "”");
  li.querySelector("button.up").disabled = i === 0;
  li.querySelector("button.down").disabled = i === state.entries.length - 1;
  const on = selected.has(e.id);
  li.classList.toggle("picked", on);
  li.querySelector(".pick").checked = on;
};
const rows = new WeakMap();
const rowOf = (e) => {
  let li = rows.get(e);
  if (!li || li.dataset.version !== String(e.version || 0)) {
    li = entryRow(e);
    rows.set(e, li);
  }
  return li;
};

// A row's status mark: "good", "warn", "bad", "busy" or none, with words
// for those who do not see it.
const setMark = (li, kind, words) => {
  const mark = li.querySelector(".mark");
  mark.className = "mark " + kind;
  mark.textContent = { good: "✓", warn: "!", bad: "✗", busy: "…" }[kind] || "";
  if (words) mark.setAttribute("aria-label", words);
  else mark.removeAttribute("aria-label");
  mark.title = words || "";
  li.classList.toggle("failed", kind === "bad");
};

// --- Selecting, finding and sorting ---------------------------------------------

let lastPicked = -1;
const pickEntry = (e, i, on, range) => {
  const rows = [...$("entries").children];
  const span = range && lastPicked >= 0 ? [Math.min(lastPicked, i), Math.max(lastPicked, i)] : [i, i];
  for (let k = span[0]; k <= span[1]; k++) {
    if (rows[k].hidden) continue;
    const id = state.entries[k].id;
    on ? selected.add(id) : selected.delete(id);
    rows[k].classList.toggle("picked", on);
    rows[k].querySelector(".pick").checked = on;
  }
  lastPicked = i;
  showSelection();
};

const selectedIndices = () => state.entries.map((e, i) => (selected.has(e.id) ? i : -1)).filter((i) => i >= 0);

const showSelection = () => {
  for (const id of [...selected]) if (!state.entries.some((e) => e.id === id)) selected.delete(id);
  const n = selected.size;
  $("selected-count").textContent = n ? n + " selected" : "Select all";
  const all = $("select-all");
  const shown = [...$("entries").children].filter((li) => !li.hidden).length;
  all.checked = n > 0 && n >= shown;
  all.indeterminate = n > 0 && n < shown;
  for (const id of ["selected-up", "selected-down", "selected-top", "selected-bottom", "selected-remove"]) $(id).disabled = !n;
};

const moveSelected = (where) => {
  const indices = selectedIndices();
  if (!indices.length) return;
  const n = indices.length;
  const what = "the move of " + n + (n === 1 ? " entry" : " entries");
  const to = where === "top" ? 0 : where === "bottom" ? state.entries.length - n
    : Math.max(0, Math.min(state.entries.length - n, indices[0] + (where === "up" ? -1 : 1)));
  if (where === "up" || where === "down") {
    // Each selected entry one line up or down, past the next one not selected.
    const order = [...state.entries];
    const step = where === "up" ? -1 : 1;
    const list = where === "up" ? indices : [...indices].reverse();
    for (const i of list) {
      const j = order.indexOf(state.entries[i]), k = j + step;
      if (k < 0 || k >= order.length || selected.has(order[k].id)) continue;
      [order[j], order[k]] = [order[k], order[j]];
    }
    if (order.every((e, i) => e === state.entries[i])) return;
    remember(what);
    state.entries = order;
    changed();
  } else {
    moveEntries(indices, to, what);
  }
  say($("list-message"), "Moved " + n + (n === 1 ? " entry." : " entries."));
};

const applyFilter = () => {
  const words = $("filter").value.trim().toLowerCase();
  let shown = 0;
  [...$("entries").children].forEach((li, i) => {
    const e = state.entries[i];
    const hit = !words || (e.title + " " + (e.name || "")).toLowerCase().includes(words);
    li.hidden = !hit;
    if (hit) shown++;
  });
  $("filter").setAttribute("aria-description", words ? shown + " of " + state.entries.length + " entries shown" : "");
  showSelection();
};

// Sorting is a reorder like any other: one step to undo.
const sortEntries = (how) => {
  if (!how) return;
  const collator = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });
  const size = (e) => (e.bytes ? e.bytes.length : -1);
  const compare = {
    title: (a, b) => collator.compare(a.title, b.title),
    "title-down": (a, b) => collator.compare(b.title, a.title),
    size: (a, b) => size(a) - size(b),
    "size-down": (a, b) => size(b) - size(a),
  }[how];
  const sorted = [...state.entries].sort(compare);
  if (sorted.every((e, i) => e === state.entries[i])) return say($("list-message"), "The list is in that order already.");
  remember("the sorting of the list");
  state.entries = sorted;
  changed();
  say($("list-message"), "Sorted the list " + $("sort").selectedOptions[0].textContent + ".");
};

const showEntries = () => {
  const list = $("entries");
  const lis = state.entries.map(rowOf);
  lis.forEach((li, i) => placeRow(li, state.entries[i], i));
  list.replaceChildren(...lis);
  showLetters();
  setCurrentRow(currentRow);
  applyFilter();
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
  const packing = $("packing").value, type = $("cartridge-type").value;
  const name = state.carName;
  $("with-logo").hidden = !state.logo;
  $("command-line").textContent = "tarvolin " + (packing === "auto" ? "" : "--pack " + packing + " ") +
    (type === "42" ? "" : "--type " + type + " ") + "menu.txt " +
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
  showCommandLine();
  const programs = programsNamed(), packing = $("packing").value, carType = $("cartridge-type").value;
  // Where the list will be packed (every program, or a list that may not
  // fit plain), the programs are first packed on all the workers at once;
  // the build then finds them packed. Until its answer the page waits.
  const plain = programs.reduce((n, p) => n + p.bytes.length, 0);
  const capacity = (state.limits.typeCapacity || {})[carType] || state.limits.capacity;
  const packs = packing === "all" || (packing === "auto" && plain > 0.97 * capacity);
  const id = reserveRequest();
  const send = () => {
    if (id !== state.request) return;  // an edit since: its build goes instead
    const packed = packs
      ? programs.map((p) => ({ bytes: p.bytes, packed: packedByContent.get(contentKey(p.bytes)) })).filter((p) => p.packed && p.packed.length)
      : [];
    if (packs) forgetPacked(programs.map((p) => p.bytes));
    sendRequest(id, { kind: "build", list, programs, logo: state.logo, packing, carType, packed });
  };
  if (packs) packShared(programs.map((p) => p.bytes)).then(send);
  else send();
};
