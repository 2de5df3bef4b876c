// Undo and redo: before every edit of the list, the logo or the options the
// page remembers how everything stood, so that Undo (Ctrl+Z) goes back a
// step and Redo (Ctrl+Y, Ctrl+Shift+Z) forward again. Typing in one title
// box is one step until another edit comes between.

const history = { past: [], future: [], typing: null };
const historyLength = 200;

// How the list, the logo and the options stand; the programs' bytes are
// shared, never copied (no edit changes them).
const snapshot = () => ({
  entries: state.entries.map((e) => ({ ...e, notes: [...e.notes] })),
  logo: state.logo,
  logoName: state.logoName,
  packing: $("packing").value,
  carType: $("cartridge-type").value,
  carName: $("car-name").value,
});

const showHistory = () => {
  $("undo").disabled = !history.past.length;
  $("redo").disabled = !history.future.length;
  $("undo").title = history.past.length ? "Undo " + history.past[history.past.length - 1].what : "";
  $("redo").title = history.future.length ? "Redo " + history.future[history.future.length - 1].what : "";
};

// Call before an edit, saying what it is ("the move of “Game”"). Edits of
// the same `group` in a row (the keys typed into one title box) are one
// step.
const remember = (what, group) => {
  if (group && history.typing === group) return;
  history.typing = group || null;
  history.past.push({ what, state: snapshot() });
  if (history.past.length > historyLength) history.past.shift();
  history.future = [];
  showHistory();
};

const putBack = (s) => {
  packingBefore = s.packing;
  carTypeBefore = s.carType;
  state.entries = s.entries.map((e) => ({ ...e, notes: [...e.notes] }));
  state.logo = s.logo;
  state.logoName = s.logoName;
  $("packing").value = s.packing;
  $("cartridge-type").value = s.carType;
  $("car-name").value = s.carName;
  carNameChanged();
  drawLogo();
  changed();
};

const stepHistory = (from, to, verb) => {
  if (!from.length) return;
  const step = from.pop();
  to.push({ what: step.what, state: snapshot() });
  history.typing = null;
  putBack(step.state);
  showHistory();
  say($("list-message"), verb + " " + step.what + ".");
};
const undo = () => stepHistory(history.past, history.future, "Undid");
const redo = () => stepHistory(history.future, history.past, "Redid");
