#!/bin/sh
# scripts/setup run against stand-ins for id, dpkg-query, apt-get and sudo,
# each case in a fresh folder: as root, as a user with and without sudo,
# with nothing or some packages missing, and with apt-get failing. The
# stand-ins log every call, so a case checks what would have been run.
#
#   setup_test.sh <scripts/setup> <work folder>
set -u
setup=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
# The script runs from a checkout of its own, whose web/ has no node_modules.
mkdir -p "$work/checkout/scripts" "$work/checkout/web"
cp "$setup" "$work/checkout/scripts/setup"
setup=$work/checkout/scripts/setup
env_program=$(command -v env)
all="cmake g++ make cc65 libgtest-dev libpng-dev libstb-dev pkg-config"
failures=0

# run_case <name> <uid> <installed packages> <sudo: yes|no> <apt-get status>
#          <expected exit status> <expected log, one call a line> [arguments]
run_case() {
  name=$1 uid=$2 installed=$3 sudo=$4 apt_status=$5 want_status=$6 want_log=$7
  shift 7
  dir=$work/$(echo "$name" | tr ' ' _)
  mkdir -p "$dir/bin"
  ln -s "$env_program" "$dir/bin/env"
  printf '#!/bin/sh\necho %s\n' "$uid" >"$dir/bin/id"
  cat >"$dir/bin/dpkg-query" <<STUB
#!/bin/sh
for p in $installed; do
  [ "\$3" = "\$p" ] && { printf 'install ok installed'; exit 0; }
done
echo "dpkg-query: no packages found matching \$3" >&2
exit 1
STUB
  cat >"$dir/bin/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$* (DEBIAN_FRONTEND=\$DEBIAN_FRONTEND)" >>"$dir/log"
exit $apt_status
STUB
  cat >"$dir/bin/npm" <<STUB
#!/bin/sh
echo "npm \$* in \${PWD##*/} (PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=\$PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD)" >>"$dir/log"
STUB
  if [ "$sudo" = yes ]; then
    printf '#!/bin/sh\necho sudo >>"%s/log"\nexec "$@"\n' "$dir" >"$dir/bin/sudo"
  fi
  chmod +x "$dir/bin/"*
  : >"$dir/log"
  PATH=$dir/bin /bin/sh "$setup" "$@" >"$dir/output" 2>&1
  status=$?
  log=$(cat "$dir/log")
  if [ "$status" != "$want_status" ] || [ "$log" != "$want_log" ]; then
    echo "FAILED: $name"
    echo "  exit status $status, expected $want_status"
    echo "  calls:"; sed 's/^/    /' "$dir/log"
    echo "  expected:"; printf '%s\n' "$want_log" | sed 's/^/    /'
    echo "  output:"; sed 's/^/    /' "$dir/output"
    failures=$((failures + 1))
  fi
}

# expect_output <name> <text>: the case's output holds the text.
expect_output() {
  if ! grep -qF -- "$2" "$work/$(echo "$1" | tr ' ' _)/output"; then
    echo "FAILED: $1 does not say \"$2\""
    failures=$((failures + 1))
  fi
}

update="apt-get update (DEBIAN_FRONTEND=noninteractive)"
install_two="apt-get install -y cc65 pkg-config (DEBIAN_FRONTEND=noninteractive)"
some="cmake g++ make libgtest-dev libpng-dev libstb-dev"

run_case "root with everything" 0 "$all" no 0 0 ""
expect_output "root with everything" "every package needed is installed"
run_case "root missing two" 0 "$some" no 0 0 "$update
$install_two"
expect_output "root missing two" "installing cc65 pkg-config"
run_case "user with sudo" 1000 "$some" yes 0 0 "sudo
$update
sudo
$install_two"
run_case "root ignores sudo" 0 "$some" yes 0 0 "$update
$install_two"
run_case "user without sudo" 1000 "$some" no 0 1 ""
expect_output "user without sudo" "run scripts/setup as root, or install sudo"
run_case "user without sudo, nothing missing" 1000 "$all" no 0 0 ""
run_case "apt-get failing stops the run" 0 "$some" no 100 100 "$update"
run_case "windows group" 0 "$all" no 0 0 "$update
apt-get install -y g++-mingw-w64-x86-64 wine wine64 (DEBIAN_FRONTEND=noninteractive)" windows
run_case "every group" 0 "$all g++-mingw-w64-x86-64 wine wine64" no 0 0 "$update
apt-get install -y clang libclang-rt-dev clang-format dpkg-dev file (DEBIAN_FRONTEND=noninteractive)" checks windows package
web="emscripten nodejs chromium-headless-shell"
npm_ci="npm ci --no-audit --no-fund in web (PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1)"
run_case "web group" 0 "$all" no 0 0 "$update
apt-get install -y $web (DEBIAN_FRONTEND=noninteractive)
$npm_ci" web
run_case "web group, packages installed" 0 "$all $web" no 0 0 "$npm_ci" web
expect_output "web group, packages installed" "installing playwright-core in web/node_modules (npm ci)"
mkdir -p "$work/checkout/web/node_modules/playwright-core"
echo "{}" >"$work/checkout/web/node_modules/playwright-core/package.json"
run_case "web group, everything installed" 0 "$all $web" no 0 0 "" web
expect_output "web group, everything installed" "playwright-core is installed"
run_case "unknown group" 0 "" no 0 2 "" tests
expect_output "unknown group" "use: scripts/setup"

[ "$failures" = 0 ] && echo "all cases passed"
[ "$failures" = 0 ]
