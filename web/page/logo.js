// The logo: a .raw file as the builder reads it, or a picture made into
// the logo's size in two colours, with its preview.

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
  $("download-logo").disabled = !state.logo;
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
  changed(false);
};

const removeLogo = () => {
  remember("the removal of the logo");
  state.logo = null;
  say($("logo-message"), "The menu shows its own banner.");
  drawLogo();
  changed(false);
  $("logo-button").focus();
};
