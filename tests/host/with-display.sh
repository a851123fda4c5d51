#!/usr/bin/env bash
# Runs a program on the current X display, or on a private virtual display when there is none, so
# tests that open plug-in windows run the same on a desktop and in CI. Each run starts its own
# server on the first free display number from 100 up (clear of :0, which programs without a
# DISPLAY fall back to), trying the next number when a parallel run took one first.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

server=
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }' EXIT

for number in $(seq 100 199); do
  [ -e "/tmp/.X$number-lock" ] && continue
  Xvfb ":$number" -nolisten tcp -screen 0 1920x1280x24 >/dev/null 2>&1 &
  server=$!
  # The display is ours once the server holds its lock (the lock names the owner's process id)
  # and listens; a server that lost the race for the number exits instead.
  owned=false
  for _ in $(seq 1 500); do
    if ! kill -0 "$server" 2>/dev/null; then
      break
    fi
    if [ -S "/tmp/.X11-unix/X$number" ] && [ "$(tr -d ' \n' <"/tmp/.X$number-lock" 2>/dev/null)" = "$server" ]; then
      owned=true
      break
    fi
    sleep 0.01
  done
  if $owned; then
    export DISPLAY=":$number"
    "$@"
    exit $?
  fi
  wait "$server" 2>/dev/null || true
  server=
done

echo "with-display: no free display for Xvfb" >&2
exit 1
