// The studio's worker: runs the binding (createStudio, just above in the
// same script) away from the page, so that the page never waits on a build
// or a check. The page starts several: the first builds and pictures the
// menu; it and others then share the starts of the entries, each checking
// some of them; as many more share the full check, as tarvolin-check does
// it, which takes longer (it watches every program after its start).
// Requests come as messages, one at a time; one that a newer one follows
// before it begins is dropped.
//
//   {id, kind: "build", list, programs: [{name, bytes}], logo, packing, packed: [{bytes, packed}]}
//                                                                list and bytes Uint8Array, logo or null,
//                                                                packing as tarvolin's --pack
//   {id, kind: "open", bytes}                                    a cartridge file opened
//   {kind: "pack", programs: [{key, bytes}]}                     programs packed each by itself
//                                                                (never dropped for a newer request)
//   {id, kind: "check", name, bytes, full, first, count, xe, pal}
//                                                                the check (full) or the starts of
//                                                                entries first.. (count of them), on
//                                                                the machine xe and pal choose
//   {id, kind: "verdict", full, pages, pageEntries, problems, results}
//                                                                the verdict of the parts of a check
//                                                                joined (studio_verdict's arguments,
//                                                                results a list)
// Answers:
//   {kind: "ready", limits}                   the worker can take requests; limits as
//                                             studio_limits gives them
//   {id, kind: "built", build, car, screen}   build as studio_build gives it, car Uint8Array or null
//   {kind: "packed", packed: [{key, packed}]}  packed Uint8Array, empty for no program
//   {id, kind: "opened", screen, extraction, programs, logo}
//                                             the cartridge turned back into a list:
//                                             extraction as studio_extract gives it, programs
//                                             the entries' files (Uint8Array each), logo
//                                             Uint8Array or null
//   {id, kind: "checked", report, ms, full, first, count}   report as tarvolin-check --json
//   {id, kind: "verdict", full, verdict, verdictFinding}    as tarvolin-check --json gives them
// where screen is {shown, width, height, pictures, entries} (RGBA, one for
// each page of the menu; entries the menu offers), shown 1 when the menu
// came up, 0 when it did not, -1 when there is no picture.
"use strict";

const studioWorker = (post) => {
  let studio = null;
  let latest = 0;
  let logoPixels = 0;
  const queue = [];
  const ready = createStudio({ print() {}, printErr() {} }).then((m) => {
    studio = m;
    const limits = JSON.parse(studio.UTF8ToString(studio._studio_limits()));
    logoPixels = limits.logoWidth * limits.logoHeight;
    post({ kind: "ready", limits });
  });

  const withBytes = (bytes, use) => {
    const at = studio._studio_alloc(bytes.length);
    studio.HEAPU8.set(bytes, at);
    try {
      return use(at, bytes.length);
    } finally {
      studio._studio_free(at);
    }
  };
  const withText = (text, use) => {
    const length = studio.lengthBytesUTF8(text) + 1;
    const at = studio._studio_alloc(length);
    studio.stringToUTF8(text, at, length);
    try {
      return use(at);
    } finally {
      studio._studio_free(at);
    }
  };
  // A cartridge file as the checker reads it: its first bytes up to the
  // read limit, and its whole length.
  const withFile = (bytes, use) =>
    withBytes(bytes.subarray(0, studio._studio_read_limit()), (at) => use(at, bytes.length));
  const copied = (at, length) => new Uint8Array(studio.HEAPU8.subarray(at, at + length));

  const screenOf = (bytes) => {
    const shown = withFile(bytes, (at, length) => studio._studio_render(at, length));
    if (shown < 0) return { shown, width: 0, height: 0, pictures: [], entries: 0 };
    const width = studio._studio_screen_width(), height = studio._studio_screen_height();
    const size = width * height * 4, pictures = [];
    for (let i = 0; i < studio._studio_screen_count(); i++) pictures.push(copied(studio._studio_screen() + i * size, size));
    return { shown, width, height, pictures, entries: studio._studio_screen_entries() };
  };

  const open = (request) => {
    const screen = screenOf(request.bytes);
    const extraction = JSON.parse(withFile(request.bytes, (at, length) => studio.UTF8ToString(studio._studio_extract(at, length))));
    const programs = (extraction.entries || []).map((e, i) =>
      copied(studio._studio_extracted_program(i), studio._studio_extracted_program_length(i)));
    const logo = extraction.logo ? copied(studio._studio_extracted_logo(), logoPixels) : null;
    post({ id: request.id, kind: "opened", screen, extraction, programs, logo }, programs.map((p) => p.buffer));
  };

  const check = (request) => {
    const began = performance.now();
    const { id, name, bytes, full, first, count, xe, pal } = request;
    const report = withText(name, (n) =>
      withFile(bytes, (at, length) =>
        studio.UTF8ToString(studio._studio_check(n, at, length, full ? 1 : 0, first || 0, count || 0,
          xe ? 1 : 0, pal ? 1 : 0))));
    post({ id, kind: "checked", report: JSON.parse(report), ms: performance.now() - began, full, first, count });
  };

  const verdict = (request) => {
    const { id, full, pages, pageEntries, problems, results } = request;
    const answer = JSON.parse(withText(results.join("\n"), (r) =>
      studio.UTF8ToString(studio._studio_verdict(pages, pageEntries, problems, r))));
    post({ id, kind: "verdict", full, ...answer });
  };

  // Programs packed for a build of the page, each by itself: the page
  // shares a list's packing out among its workers this way.
  const pack = (request) => {
    const packed = request.programs.map((p) => {
      const length = withBytes(p.bytes, (at, n) => studio._studio_pack(at, n));
      return { key: p.key, packed: copied(studio._studio_packed(), length) };
    });
    post({ kind: "packed", packed }, packed.map((p) => p.packed.buffer));
  };

  const build = (request) => {
    // The programs packed elsewhere, which the build then packs no more.
    for (const p of request.packed || [])
      withBytes(p.bytes, (at, n) => withBytes(p.packed, (packedAt, packedLength) =>
        studio._studio_keep_packed(at, n, packedAt, packedLength)));
    studio._studio_clear_programs();
    for (const p of request.programs)
      withText(p.name, (n) => withBytes(p.bytes, (at, length) => studio._studio_add_program(n, at, length)));
    const logo = request.logo || new Uint8Array(0);
    const text = withBytes(request.list, (listAt, listLength) =>
      withBytes(logo, (logoAt, logoLength) =>
        studio.UTF8ToString(studio._studio_build(listAt, listLength, logoAt, logoLength, request.logo ? 1 : 0,
          ["auto", "all", "none"].indexOf(request.packing || "auto"), Number(request.carType || 42)))));
    const result = JSON.parse(text);
    const car = result.built ? copied(studio._studio_car(), studio._studio_car_length()) : null;
    const screen = car ? screenOf(car) : { shown: -1, width: 0, height: 0, pictures: [], entries: 0 };
    post({ id: request.id, kind: "built", build: result, car, screen }, car ? [car.buffer] : []);
  };

  // One request at a time, each after a turn of the event loop, so that a
  // newer request can arrive and take the place of an older one.
  let running = false;
  const next = async () => {
    if (running) return;
    running = true;
    await ready;
    while (queue.length) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      const request = queue.shift();
      // Packing is for the list however it changes since; the rest only
      // for the newest request.
      if (request.kind === "pack") {
        pack(request);
        continue;
      }
      if (request.id < latest) continue;
      if (request.kind === "build") build(request);
      else if (request.kind === "open") open(request);
      else if (request.kind === "verdict") verdict(request);
      else check(request);
    }
    running = false;
  };

  return (request) => {
    if (request.kind !== "pack") latest = Math.max(latest, request.id);
    queue.push(request);
    next();
  };
};

// In a worker, messages come from the page; on the page itself (where a
// worker cannot start), the page calls studioWorker directly.
if (typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope) {
  const handle = studioWorker((message, transfer) => self.postMessage(message, transfer || []));
  self.onmessage = (e) => handle(e.data);
}
