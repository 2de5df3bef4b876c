// The page's start: its buttons, file choosers and drops wired up, and the
// workers started.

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
chooser("add-button", "add-files", addFiles);
chooser("open-button", "open-files", takeFiles);
chooser("logo-button", "logo-file", async (files) => {
  if (!files.length) return;
  remember("the logo " + files[0].name);
  return takeLogo(files[0]);
});
$("logo-remove").addEventListener("click", removeLogo);
// The cartridge's file name: tarvolin.car unless the user gives another.
const carNameChanged = () => {
  let name = $("car-name").value.trim().replace(/[\\/:*?"<>|]/g, "_") || "tarvolin.car";
  if (!/\.car$/i.test(name)) name += ".car";
  state.carName = name;
  if (!$("download-car").textContent.endsWith("…")) $("download-car").textContent = "Download " + name;
  showCommandLine();
};
$("car-name").addEventListener("input", () => {
  remember("the file name", "car name");
  carNameChanged();
  keepSession();
});
// The downloads: each saves what the page holds now, which belongs to the
// list as it stands (Download is off while a build is on its way).
$("download-car").addEventListener("click", () => {
  if (!offeredCar) return;
  saveFile(offeredCar, state.carName);
  state.unsaved = false;
});
$("download-list").addEventListener("click", () => {
  saveFile(new TextEncoder().encode(listText()), "menu.txt", "text/plain;charset=utf-8");
  state.unsaved = false;
});
$("download-logo").addEventListener("click", () => state.logo && saveFile(state.logo, "logo.raw"));
let packingBefore = $("packing").value;
$("packing").addEventListener("change", () => {
  // The step goes back to the packing as it was before this change.
  const now = $("packing").value;
  $("packing").value = packingBefore;
  remember("the packing");
  $("packing").value = packingBefore = now;
  changed(false);
});
let carTypeBefore = $("cartridge-type").value;
$("cartridge-type").addEventListener("change", () => {
  // As the packing: the step goes back to the type before this change.
  const now = $("cartridge-type").value;
  $("cartridge-type").value = carTypeBefore;
  remember("the cartridge type");
  $("cartridge-type").value = carTypeBefore = now;
  changed(false);
});
$("filter").addEventListener("input", applyFilter);
$("sort").addEventListener("change", () => {
  sortEntries($("sort").value);
  $("sort").value = "";
});
$("select-all").addEventListener("change", () => {
  const on = $("select-all").checked;
  [...$("entries").children].forEach((li, i) => {
    if (li.hidden) return;
    on ? selected.add(state.entries[i].id) : selected.delete(state.entries[i].id);
    li.classList.toggle("picked", on);
    li.querySelector(".pick").checked = on;
  });
  showSelection();
});
for (const where of ["up", "down", "top", "bottom"]) $("selected-" + where).addEventListener("click", () => moveSelected(where));
$("selected-remove").addEventListener("click", () => {
  const indices = selectedIndices();
  removeEntries(indices, "the removal of " + indices.length + (indices.length === 1 ? " entry" : " entries"));
  say($("list-message"), "Removed " + indices.length + (indices.length === 1 ? " entry." : " entries."));
});
$("undo").addEventListener("click", undo);
$("redo").addEventListener("click", redo);
document.addEventListener("keydown", (k) => {
  if (!(k.ctrlKey || k.metaKey) || k.altKey) return;
  const key = k.key.toLowerCase();
  if (key === "z" && !k.shiftKey) undo();
  else if (key === "y" || (key === "z" && k.shiftKey)) redo();
  else return;
  k.preventDefault();
});
// Leaving the page with work that is not downloaded asks first.
window.addEventListener("beforeunload", (e) => {
  if (!state.unsaved) return;
  e.preventDefault();
  e.returnValue = "";
});
$("session-restore").addEventListener("click", restoreSession);
$("session-discard").addEventListener("click", discardSession);
// Another test machine: the cartridge shown is checked again on it.
$("machine").addEventListener("change", () => {
  if (!state.car) return;
  if (state.car.built) return build();
  clearReport("Checking " + state.car.name + "…");
  request({ kind: "open", name: state.car.name, bytes: state.car.bytes }, []);
});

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
startSession();
