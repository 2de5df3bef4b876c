#!/bin/sh
# studio_page_test.sh <em++ or ""> <page>: the page the installation takes
# is one file that needs no other: the style, the scripts and the
# WebAssembly (a data: URL) inside, nothing loaded from elsewhere.
emxx=$1 page=$2
if [ -z "$emxx" ]; then
  echo "skipped: em++ (emscripten) is missing, so the studio page is not built (scripts/setup web)"
  exit 77
fi
if [ ! -f "$page" ]; then
  echo "skipped: the studio page $page is not built: emcmake cmake -S . -B build-web && cmake --build build-web"
  exit 77
fi
fail() {
  echo "FAILED: $page $*"
  exit 1
}
head -c 15 "$page" | grep -q '^<!DOCTYPE html>' || fail "is no HTML file"
grep -q 'data:application/octet-stream;base64,' "$page" || fail "holds no WebAssembly"
grep -Eq '<(script|img|iframe)[^>]* src=|<link[^>]* href=' "$page" && fail "loads another file"
grep -q 'Content-Security-Policy' "$page" || fail "does not forbid fetching from elsewhere"
echo "the studio page is one file: $(wc -c <"$page") bytes"
