#!/bin/sh
# The Windows build checked from Linux: its installed .exe files import no
# DLL beyond Windows' own, and tarvolin.exe, run under Wine in a fresh Wine
# prefix, builds the example cartridge byte for byte as the Linux build
# does, also from a menu list as Windows editors write it (byte-order mark,
# CR LF, backslashes, drive letters, UTF-8 file names), packs every program
# as the Linux build does, replaces an earlier output, and prints its
# messages; tarvolin-check.exe reports on it as the
# Linux build does and draws the same picture. Where Wine is missing or
# cannot start, the Wine part says so and is skipped; the DLL check always
# runs.
#
#   tests/windows/wine_check.sh <Windows build folder> <Linux build folder>
set -eu
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
reference=$linux/examples/examples.car
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

[ -f "$reference" ] || { echo "FAILED: no $reference (build the Linux side first)"; exit 1; }

# What the Windows archive holds: the installation of the Windows build.
work=$windows/wine-check
install=$work/install
rm -rf "$work"
mkdir -p "$work"
cmake --install "$windows" --prefix "$install" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
exe=$install/tarvolin.exe
[ -f "$exe" ] || { echo "FAILED: the Windows installation has no tarvolin.exe"; exit 1; }

# Windows' own DLLs; anything else (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll, a libpng) would have to ship beside the program.
own='^(kernel32|user32|shell32|advapi32|bcrypt|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]*)\.dll$'
for program in "$install"/*.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$dlls" ] || fail "$program: no imports found"
  for dll in $dlls; do
    echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$own" || fail "$(basename "$program") imports $dll"
  done
  echo "$(basename "$program") imports only:" $dlls
done

wine=$(command -v wine || command -v wine64 || true)
if [ -z "$wine" ]; then
  echo "SKIPPED: Wine is not installed (scripts/setup windows): the Windows programs were not run"
  [ "$failures" = 0 ]
  exit
fi

# A fresh prefix in the build folder; Wine's first start sets it up, which
# takes a while. No Mono or Gecko: a console program needs neither, and
# their installers would wait for a click.
export WINEPREFIX="$windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
if ! timeout 300 "$wine" cmd /c exit 0 >"$work/wine-start.log" 2>&1; then
  echo "SKIPPED: Wine cannot start here (see $work/wine-start.log): the Windows programs were not run"
  tail -n 5 "$work/wine-start.log" | sed 's/^/  /'
  [ "$failures" = 0 ]
  exit
fi
# The Wine server stays a few seconds after each run, so the runs below
# share it; it ends with them.
trap 'wineserver -k 2>/dev/null || true' EXIT

# The installed examples, and a folder of the same programs under other
# names.
runs=$work/runs
mkdir -p "$runs/programs"
cp "$install"/examples/* "$runs"
cp "$install"/examples/*.xex "$runs/programs"
cp "$install/examples/undercart.xex" "$runs/programs/Grüße unter.xex"

# The Windows path of a file here: Wine's drive Z: is the root folder.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# check <name> <folder> <expected status> <expected messages> <arguments...>
# Runs tarvolin.exe in the folder; what it prints between its banner and
# its last, empty line (line ends made LF) must be the messages.
check() {
  name=$1 folder=$2 want_status=$3 want_messages=$4
  shift 4
  set +e
  (cd "$folder" && timeout 60 "$wine" "$exe" "$@") >"$work/stdout" 2>"$work/stderr"
  status=$?
  set -e
  tr -d '\r' <"$work/stdout" >"$work/output"
  messages=$(sed '1d;$d' "$work/output")
  if [ "$status" != "$want_status" ] || [ "$messages" != "$want_messages" ] ||
     ! head -n 1 "$work/output" | grep -q '^Tarvolin - ver: ' || [ -n "$(tail -n 1 "$work/output")" ]; then
    fail "$name: exit status $status (expected $want_status), output:"
    sed 's/^/    /' "$work/output" "$work/stderr"
    [ -z "$want_messages" ] || printf '  expected the messages:\n%s\n' "$want_messages" | sed 's/^/    /'
  fi
}

# same_car <name> <file>: the file is the Linux build's example cartridge.
same_car() {
  cmp -s "$2" "$reference" || fail "$1: $2 is not the Linux build's examples.car"
}

# The example menu list, into a new file and over an earlier one.
check "example menu list" "$runs" 0 "" menu.txt examples.car
same_car "example menu list" "$runs/examples.car"
echo "an earlier output" >"$runs/examples.car"
check "replacing an earlier output" "$runs" 0 "" menu.txt examples.car
same_car "replacing an earlier output" "$runs/examples.car"
[ -z "$(find "$runs" -name 'tarvolin-*')" ] || fail "temporary files left: $(find "$runs" -name 'tarvolin-*')"

# Every example program packed, on the machine's processors: the Linux
# build's cartridge and messages.
(cd "$runs" && "$linux/builder/tarvolin" --pack all menu.txt linux-packed.car) >"$work/linux-packed.txt" ||
  fail "the Linux build's tarvolin --pack all failed"
check "packing every program" "$runs" 0 "$(sed '1d;$d' "$work/linux-packed.txt")" --pack all menu.txt packed.car
cmp -s "$runs/packed.car" "$runs/linux-packed.car" ||
  fail "packing every program: packed.car is not the Linux build's cartridge"

# The same list as a Windows editor writes it, with Windows paths: relative
# with backslashes, absolute with a drive letter, with a UTF-8 name, mixed
# separators; the output named with a drive letter and UTF-8.
zruns=$(windows_path "$runs")
i=0
while IFS='|' read -r title path; do
  case $path in
    hello.xex) path="programs\\$path" ;;
    initdemo.xex) path="$zruns\\programs\\$path" ;;
    undercart.xex) path="programs\\Grüße unter.xex" ;;
    *) path=".\\programs/$path" ;;
  esac
  [ $i = 0 ] && printf '\357\273\277'
  printf '%s|%s\r\n' "$title" "$path"
  i=$((i + 1))
done <"$runs/menu.txt" >"$runs/windows.txt"
mkdir -p "$runs/Ausgabe"
check "Windows menu list and paths" "$runs" 0 "" windows.txt "$zruns\\Ausgabe\\Größe.car"
same_car "Windows menu list and paths" "$runs/Ausgabe/Größe.car"

# Windows' own names for things: the NUL device is written, not replaced;
# an output name of 255 bytes makes a path longer than MAX_PATH, which goes
# to Windows with the \\?\ prefix (Wine takes long paths without it too, so
# this shows that the prefixed path works, not that it is needed).
check "the NUL device as the output" "$runs" 0 "" menu.txt NUL
[ -z "$(find "$runs" -maxdepth 1 -iname 'nul*' -o -maxdepth 1 -name 'tarvolin-*')" ] ||
  fail "the NUL device as the output: a file was made"
long=$(printf '%0251d' 0 | tr 0 o).car
check "an output name of 255 bytes" "$runs" 0 "" menu.txt "$long"
same_car "an output name of 255 bytes" "$runs/$long"

# The output never replaces an input, however it is spelt, and a cartridge
# given as the menu list is taken for swapped arguments.
check "the output is a program of the list" "$runs" 1 'Input Error "hello.xex" is the output file.' \
  menu.txt "$zruns\\hello.xex"
cmp -s "$runs/hello.xex" "$install/examples/hello.xex" || fail "the output replaced hello.xex"
cp "$runs/menu.txt" "$work/menu.txt"
check "swapped arguments" "$runs" 1 \
  'Open Error "examples.car" is a cartridge, not a menu list; the arguments look swapped.' \
  examples.car menu.txt
cmp -s "$runs/menu.txt" "$work/menu.txt" || fail "swapped arguments: menu.txt changed"

# Messages and exit statuses.
printf 'Gone|missing\\none.xex\r\n' >"$runs/gone.txt"
check "a program that is missing" "$runs" 0 'Load Error "missing\none.xex".' gone.txt gone.car
# (nul.txt would be the device too, as any NUL.*.)
printf 'Nothing|NUL\r\n' >"$runs/nothing.txt"
check "a program that is the NUL device, which gives nothing" "$runs" 0 'Load Error "NUL".' \
  nothing.txt nothing.car
check "a menu list that is missing" "$runs" 1 'Open Error "nolist.txt".' nolist.txt nolist.car
[ ! -e "$runs/nolist.car" ] || fail "a menu list that is missing: nolist.car was written"
check "an output folder that is missing" "$runs" 1 'Save Error "nofolder\x.car".' menu.txt 'nofolder\x.car'
[ -z "$(find "$runs" -name 'tarvolin-*')" ] || fail "temporary files left: $(find "$runs" -name 'tarvolin-*')"

# tarvolin-check.exe on the example cartridge: the Linux build's report
# (but for its first line, which names the file as given) and, written to a
# UTF-8 name, its picture byte for byte.
if [ -f "$install/tarvolin-check.exe" ]; then
  set +e
  (cd "$runs" && timeout 120 "$wine" "$install/tarvolin-check.exe" --png "Menü.png" examples.car) \
    >"$work/check.txt" 2>"$work/stderr"
  status=$?
  set -e
  tr -d '\r' <"$work/check.txt" | sed 1d >"$work/check-report.txt"
  sed 1d "$linux/examples/examples-check.txt" >"$work/check-expected.txt"
  [ "$status" = 0 ] || fail "tarvolin-check.exe: exit status $status: $(cat "$work/stderr")"
  diff "$work/check-expected.txt" "$work/check-report.txt" >"$work/check.diff" ||
    { fail "tarvolin-check.exe: its report differs from the Linux build's:"; sed 's/^/    /' "$work/check.diff"; }
  cmp -s "$runs/Menü.png" "$linux/examples/examples.png" ||
    fail "tarvolin-check.exe: Menü.png is not the Linux build's examples.png"
fi

if [ "$failures" = 0 ]; then
  echo "the Windows programs under Wine: every check passed"
else
  echo "the Windows programs under Wine: $failures failed"
fi
[ "$failures" = 0 ]
