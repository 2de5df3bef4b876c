#!/bin/sh
# The installation as a user gets it, in a fresh folder:
#   install_test.sh prefix  <cmake> <build> <work> <reference CAR>
#       cmake --install into a temporary prefix
#   install_test.sh package <cpack> <build> <work> <reference CAR>
#       cpack -G DEB, then the package unpacked by dpkg into a temporary root
#       (skipped with exit status 77 where dpkg-deb, dpkg-shlibdeps or file
#       is missing)
# Then the installed tarvolin builds the installed example menu list into
# the same cartridge as the build's, the installed tarvolin-check finds it
# sound, every installed program has a manual page that man renders
# without a warning, and the studio page (STUDIO_PAGE, where it is built)
# is installed as it was built.
set -eu
mode=$1 tool=$2 build=$3 work=$4 reference=$5

fail() {
  echo "FAILED: $*"
  exit 1
}

if [ "$mode" = package ]; then
  # cpack's DEB generator finds the package's dependencies with
  # dpkg-shlibdeps (dpkg-dev) and file; scripts/setup package installs both.
  for needed in dpkg-deb dpkg-shlibdeps file; do
    if ! command -v "$needed" >/dev/null 2>&1; then
      echo "$needed not found (scripts/setup package installs it): the Debian package test is skipped"
      exit 77
    fi
  done
fi
rm -rf "$work"
mkdir -p "$work"
case "$mode" in
  prefix)
    "$tool" --install "$build" --prefix "$work/root" >"$work/install.log" 2>&1 ||
      { cat "$work/install.log"; fail "cmake --install"; }
    prefix=$work/root
    ;;
  package)
    "$tool" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; fail "cpack -G DEB"; }
    set -- "$work/package"/*.deb
    [ $# = 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
    deb=$1
    [ "$(dpkg-deb -f "$deb" Package)" = tarvolin ] || fail "package name is not tarvolin"
    dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "package does not depend on libc6"
    dpkg-deb -x "$deb" "$work/root"
    prefix=$work/root/usr
    ;;
  *) fail "unknown mode $mode" ;;
esac

# The installed program on the installed examples.
examples=$prefix/share/doc/tarvolin/examples
[ -x "$prefix/bin/tarvolin" ] || fail "no bin/tarvolin"
[ -f "$examples/menu.txt" ] || fail "no examples/menu.txt"
(cd "$examples" && "$prefix/bin/tarvolin" menu.txt "$work/examples.car") >"$work/run.log" 2>&1 ||
  { cat "$work/run.log"; fail "the installed tarvolin failed"; }
head -n 1 "$work/run.log" | grep -q '^Tarvolin - ver: ' || fail "no banner: $(cat "$work/run.log")"
[ "$(wc -l <"$work/run.log")" = 2 ] || fail "messages from the example build: $(cat "$work/run.log")"
cmp "$work/examples.car" "$reference" || fail "the installed tarvolin's CAR differs from the build's"
if [ -e "$prefix/bin/tarvolin-check" ]; then
  "$prefix/bin/tarvolin-check" "$work/examples.car" >"$work/check.log" 2>&1 ||
    { cat "$work/check.log"; fail "the installed tarvolin-check finds the example cartridge unsound"; }
fi

# The studio page, where the studio's build tree has made it.
if [ -n "${STUDIO_PAGE:-}" ] && [ -f "$STUDIO_PAGE" ]; then
  cmp "$prefix/share/tarvolin/studio/tarvolin-studio.html" "$STUDIO_PAGE" ||
    fail "the studio page is not installed as share/tarvolin/studio/tarvolin-studio.html"
fi

# A manual page for every installed program.
for program in "$prefix/bin"/*; do
  name=$(basename "$program")
  page=$prefix/share/man/man1/$name.1
  [ -f "$page" ] || fail "no manual page for $name"
  if command -v man >/dev/null 2>&1; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.warnings" ||
      fail "man cannot show $page"
    [ ! -s "$work/$name.warnings" ] || { cat "$work/$name.warnings"; fail "warnings in $page"; }
    for section in NAME SYNOPSIS DESCRIPTION; do
      grep -q "^$section" "$work/$name.txt" || fail "$page has no $section section"
    done
  fi
done
echo "installed in $prefix: $(ls "$prefix/bin" | tr '\n' ' ')"
