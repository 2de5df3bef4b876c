// The session kept in the browser's storage (IndexedDB): the list with its
// programs, the logo and the options, saved a moment after each edit and
// offered again when the page is opened next. Where the browser gives the
// page no storage (some keep none for pages opened from a file, or it is
// full), the page says so: its work then lasts as long as the page.

const session = { db: null, timer: 0, offered: null, failed: "" };
const sessionStore = "session";

const sessionFailed = (why) => {
  session.failed = why;
  session.db = null;
  say($("session-message"), "This browser keeps no copy of your work for this page (" + why +
    "): it is gone when the page closes. Download menu.txt and keep the programs to build the cartridge again.", "warn");
};

const openSessionStore = () =>
  new Promise((resolve) => {
    let open;
    try {
      open = indexedDB.open("tarvolin-studio", 1);
    } catch (e) {
      sessionFailed("no storage: " + e.message);
      return resolve(null);
    }
    open.onupgradeneeded = () => open.result.createObjectStore(sessionStore);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => {
      sessionFailed(open.error ? open.error.message : "no storage");
      resolve(null);
    };
  });

const sessionRequest = (mode, act) =>
  new Promise((resolve, reject) => {
    const t = session.db.transaction(sessionStore, mode);
    const r = act(t.objectStore(sessionStore));
    t.oncomplete = () => resolve(r.result);
    t.onerror = t.onabort = () => reject(t.error || new Error("the storage refused it"));
  });

// Saves the session a moment after the last edit.
const keepSession = () => {
  // An edit before the kept work is restored starts afresh.
  if (session.offered) {
    session.offered = null;
    $("session-offer").hidden = true;
  }
  if (!session.db) return;
  clearTimeout(session.timer);
  // Until the newest edit is in the storage (the tests wait for this).
  const saving = (state.savesAsked = (state.savesAsked || 0) + 1);
  session.timer = setTimeout(async () => {
    const saved = {
      savedAt: Date.now(),
      entries: state.entries.map((e) => ({ title: e.title, name: e.name, bytes: e.bytes, notes: e.notes })),
      logo: state.logo,
      logoName: state.logoName,
      packing: $("packing").value,
      carType: $("cartridge-type").value,
      carName: $("car-name").value,
    };
    try {
      await sessionRequest("readwrite", (store) => store.put(saved, "current"));
      state.savedAt = saved.savedAt;
      state.savesDone = saving;
    } catch (e) {
      sessionFailed(/quota/i.test(e.name + e.message) ? "the storage is full" : e.message);
    }
  }, 300);
};

const offerSession = (saved) => {
  session.offered = saved;
  const n = saved.entries.filter((e) => e.name !== null).length;
  $("session-text").textContent = "Your work from " + new Date(saved.savedAt).toLocaleString() + " is kept: " +
    n + (n === 1 ? " program" : " programs") + (saved.logo ? " and a logo" : "") + ".";
  $("session-offer").hidden = false;
};

const restoreSession = () => {
  const saved = session.offered;
  session.offered = null;
  $("session-offer").hidden = true;
  if (!saved) return;
  remember("the restored session");
  state.entries = [];
  for (const e of saved.entries) addEntry(e.title, e.name, e.bytes, e.notes || []);
  state.logo = saved.logo || null;
  state.logoName = saved.logoName || "";
  $("packing").value = saved.packing || "auto";
  $("cartridge-type").value = saved.carType || "42";
  $("car-name").value = saved.carName || "tarvolin.car";
  carNameChanged();
  drawLogo();
  say($("list-message"), "Restored your work from " + new Date(saved.savedAt).toLocaleString() + ".");
  changed();
};

const discardSession = async () => {
  session.offered = null;
  $("session-offer").hidden = true;
  say($("list-message"), "Started afresh.");
  if (!session.db) return;
  const saving = (state.savesAsked = (state.savesAsked || 0) + 1);
  await sessionRequest("readwrite", (store) => store.delete("current")).catch(() => {});
  state.savesDone = saving;
};

// At the page's start: opens the storage and offers what it keeps.
const startSession = async () => {
  session.db = await openSessionStore();
  if (!session.db) return;
  try {
    const saved = await sessionRequest("readonly", (store) => store.get("current"));
    if (saved && saved.entries && saved.entries.length && !state.entries.length) offerSession(saved);
  } catch (e) {
    sessionFailed(e.message);
  }
};
