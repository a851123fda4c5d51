#!/usr/bin/env bash
# Runs a program on the current X display, or on a private virtual display when there is none, so
# tests that open plug-in windows run the same on a desktop and in CI. Each run gets its own server
# (Xvfb picks a free display number itself), so parallel test processes never collide.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

numberFile=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1280x24 3>"$numberFile" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$numberFile"' EXIT

for _ in $(seq 1 500); do
  [ -s "$numberFile" ] && break
  sleep 0.01
done
if [ ! -s "$numberFile" ]; then
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi

export DISPLAY=":$(head -n1 "$numberFile")"
"$@"
