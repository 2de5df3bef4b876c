#!/bin/sh
# Runs a node script of the studio's tests, or skips (status 77) where node
# is missing.
if ! command -v node >/dev/null 2>&1; then
  echo "skipped: node is missing: install nodejs (scripts/setup web)"
  exit 77
fi
exec node "$@"
