// The studio page's state and its plain words: the menu's numbers, the
// entries, the logo, the requests to the workers, and the helpers that put
// numbers and messages into words. The page's scripts share one scope, in
// the order web/CMakeLists.txt lists them (page.cmake puts them together).

const $ = (id) => document.getElementById(id);
// The menu's numbers, as the binding gives them when it is ready: the
// characters of a title the menu shows, the entries it holds and those on
// a page (letters A to Z), the logo's size (a byte a pixel).
let titleCharacters = 35, menuEntries = 26, pageEntries = 26, logoWidth = 256, logoHeight = 16;
let logoBytes = logoWidth * logoHeight;

const state = {
  entries: [],      // {id, title, name, bytes (Uint8Array or null), notes: [], line}
  logo: null,       // Uint8Array, as the build takes it
  logoName: "",
  nextEntry: 1,
  request: 0,       // the newest request sent to the worker
  settled: 0,       // the newest request answered in full
  pending: 0,       // files being read
  sentAt: 0,        // when the newest request was sent: only its answers show
  lines: null,      // what the last build said of each line of the list,
  linesFor: "",     // and the entries (their ids) it was said for
  car: null,        // the cartridge shown: {bytes, name, built}
  timings: [],      // per request: {built, checked, full} in ms after the change
  report: null,     // the report shown: of the starts, then the full check's
  starts: null,     // the report of the starts alone
  carName: "tarvolin.car",  // the name the cartridge downloads as
  unsaved: false,   // an edit since the list or the cartridge was last downloaded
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
// An entry's name as the checker gives it: its letter, with its page in
// front where the menu has more than one ("2B").
const letterOf = (n, pages) =>
  n < 0 ? "–" : (pages > 1 ? String(Math.floor(n / pageEntries) + 1) : "") + String.fromCharCode(65 + (n % pageEntries));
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

// Saves bytes the page holds as a file of the user's: the browser's
// download of a link made for the moment.
const saveFile = (bytes, name, type) => {
  const url = URL.createObjectURL(new Blob([bytes], { type: type || "application/octet-stream" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
};
