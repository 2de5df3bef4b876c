// The workers that run the binding (worker.js): starting them, sending
// them requests, sharing the checks out and joining their answers.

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
// each, on the test machine the page's choice names.
const checkCartridge = (id, name, bytes, entries) => {
  state.parts = { id, starts: [], full: [] };
  const [model, video] = $("machine").value.split(" ");
  const xe = model === "130XE", pal = video === "PAL";
  for (const [workers, full] of [[builders, false], [fulls, true]]) {
    const share = Math.max(1, Math.ceil(entries / workers.length));
    workers.forEach((send, i) => send({ id, kind: "check", name, bytes, full, first: i * share, count: share, xe, pal }));
  }
};

// One report from the parts: each entry from the part that started it,
// and the problems as one check lists them: those of the whole cartridge
// (every part has them, first), then those of the entries in order (each
// part's last ones, from its failed starts). The verdict comes after, from
// a worker (verdictOf).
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
    const all = part.report.problems.length;
    report.problems.push(...part.report.problems.slice(all - failed));
    report.problemFindings.push(...part.report.problemFindings.slice(all - failed));
  });
  report.sound = report.problems.length === 0;
  return report;
};

// Asks the first worker for the verdict of a joined report, which the
// checker words as it words tarvolin-check's: from the number of problems
// and each entry's start.
const verdictOf = (id, full, report) => {
  const entries = report.entries || [];
  builders[0]({
    id, kind: "verdict", full,
    pages: report.pages || 1,
    pageEntries: Math.max(1, entries.filter((e) => e.page === 1).length),
    problems: report.problems.length,
    results: entries.map((e) => (e.offered && e.start ? e.start.result : "")),
  });
};

const request = (message, transfer) => sendRequest(reserveRequest(), message, transfer);
// A request's number taken before its message is ready (a build that waits
// for its programs to be packed): from then on the page waits for it.
const reserveRequest = () => {
  state.sentAt = performance.now();
  return ++state.request;
};
const sendRequest = (id, message, transfer) => {
  message.id = id;
  builders[0](message, transfer);
};

// --- Packing shared out among the workers --------------------------------------

// The packed form of each program the workers packed, by its content's key
// (an empty one for a file that is no binary-load program), and those
// asked for and not yet in.
const packedByContent = new Map();
const packingAsked = new Set();
let packingWaiters = [];
const contentKeys = new WeakMap();
// A key of a program's bytes: their length and a 32-bit FNV-1a hash, made
// once for each array.
const contentKey = (bytes) => {
  let key = contentKeys.get(bytes);
  if (!key) {
    let hash = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193);
    key = bytes.length + ":" + (hash >>> 0).toString(16);
    contentKeys.set(bytes, key);
  }
  return key;
};

// Packs the programs not packed yet, shared out among every worker, and
// resolves once all of them are in.
const packShared = (programs) => {
  const missing = new Map();
  for (const bytes of programs) {
    const key = contentKey(bytes);
    if (!packedByContent.has(key) && !packingAsked.has(key)) missing.set(key, bytes);
  }
  const workers = [...new Set([...builders, ...fulls])];
  const list = [...missing];
  workers.forEach((send, w) => {
    const share = list.filter((_, i) => i % workers.length === w);
    if (!share.length) return;
    for (const [key] of share) packingAsked.add(key);
    send({ kind: "pack", programs: share.map(([key, bytes]) => ({ key, bytes })) });
  });
  const keys = programs.map(contentKey);
  return new Promise((resolve) => {
    const done = () => keys.every((k) => packedByContent.has(k));
    if (done()) return resolve();
    packingWaiters.push({ done, resolve });
    showPacking();
  });
};

const showPacking = () => {
  if (packingAsked.size) say($("status"), "Packing " + packingAsked.size + (packingAsked.size === 1 ? " program" : " programs") + " on the page's workers…");
  else say($("status"), "Ready.");
};

const packedArrived = (packed) => {
  for (const p of packed) {
    packedByContent.set(p.key, p.packed);
    packingAsked.delete(p.key);
  }
  state.packedByWorkers = (state.packedByWorkers || 0) + packed.length;
  const waiting = packingWaiters;
  packingWaiters = [];
  for (const w of waiting) {
    if (w.done()) w.resolve();
    else packingWaiters.push(w);
  }
  showPacking();
};

// Forgets the packed forms of programs no longer on the list.
const forgetPacked = (programs) => {
  const keep = new Set(programs.map(contentKey));
  for (const key of packedByContent.keys()) if (!keep.has(key)) packedByContent.delete(key);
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
  if (m.kind === "packed") return packedArrived(m.packed);
  if (m.id !== state.request) return;  // a newer request is on its way
  const since = performance.now() - state.sentAt;
  if (m.kind === "built") {
    showBuild(m, since);
    if (m.car) checkCartridge(m.id, "tarvolin.car", m.car, m.screen.entries);
  } else if (m.kind === "opened") {
    showScreen(m.screen);
    if (m.extraction.extracted) openedAsList(m);
    checkCartridge(m.id, state.car.name, state.car.bytes, m.screen.entries);
  } else if (m.kind === "checked" && state.parts.id === m.id) {
    const parts = state.parts[m.full ? "full" : "starts"];
    parts.push(m);
    if (parts.length < (m.full ? fulls : builders).length) return;
    state.parts[m.full ? "fullReport" : "startsReport"] = joinParts(parts);
    verdictOf(m.id, m.full, state.parts[m.full ? "fullReport" : "startsReport"]);
  } else if (m.kind === "verdict" && state.parts.id === m.id) {
    const report = state.parts[m.full ? "fullReport" : "startsReport"];
    report.verdict = m.verdict;
    report.verdictFinding = m.verdictFinding;
    if (m.full) state.full = m.id;
    else if (state.full === m.id) return;  // the full check came first
    showReport(report, since, m.full);
  }
};
