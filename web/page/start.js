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
