#!/usr/bin/env bash
# standalone-on-jack.sh STANDALONE OUTPUTS
# The standalone instrument on a JACK server, as a user starts it: a private server (the dummy
# back end, so no sound card is needed) under a name of its own, so that parallel runs and a
# user's own server stay apart; the standalone on the current X display (ctest gives it a private
# Xvfb) with a fresh HOME whose settings file chooses JACK. Checks that the client "Tessaro" has
# an output port for each of the server's playback ports and that JUCE connects the first OUTPUTS
# of them (the standalone's channels) to the playback ports, then starts the demo pattern with the
# space bar, records the main pair and checks the recording for the pattern's eighth notes at 120
# BPM. Every step waits a bounded time, and everything started here is stopped on the way out.
set -euo pipefail
standalone=$(realpath "$1")
outputs=$2
here=$(cd "$(dirname "$0")" && pwd)
# The framework gives its JACK client as many output ports as the device it plays to has inputs,
# and connects as many as the standalone has channels: a spare pair shows it connects no more.
playback_ports=$((outputs + 2))
client=Tessaro

work=$(mktemp -d)
export JACK_DEFAULT_SERVER="tessaro-test-$$-$RANDOM"
export JACK_NO_START_SERVER=1
groups=()

# Each process started here leads a process group of its own (setsid), stopped whole at the end,
# the last started first, so that the clients leave the server before it stops. The semaphores
# the server's name is in go with it.
stop_all() {
  local status=$? index group
  for ((index = ${#groups[@]} - 1; index >= 0; index--)); do
    group=${groups[$index]}
    kill -TERM -- "-$group" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 -- "-$group" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null || true
  done
  rm -f "/dev/shm/jack_sem.$(id -u)_${JACK_DEFAULT_SERVER}_"*
  if [ "$status" -ne 0 ]; then
    for log in "$work"/*.log; do
      echo "--- $(basename "$log")"
      tail -n 20 "$log"
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap stop_all EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds, failing after SECONDS.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what after $seconds s"
    sleep 0.1
  done
}

has_port() {
  jack_lsp | grep -qxF "$1"
}

# The server runs its audio in real time where the system allows it (as root, or with the audio
# group's limits), so a busy machine delays it less; elsewhere it goes on without.
setsid jackd -d dummy -r 48000 -p 256 -P "$playback_ports" >"$work/jackd.log" 2>&1 &
groups+=($!)
wait_for 20 "JACK server $JACK_DEFAULT_SERVER" has_port system:playback_1

mkdir -p "$work/home/.config"
cat >"$work/home/.config/$client.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
SETTINGS

HOME="$work/home" setsid "$standalone" >"$work/standalone.log" 2>&1 &
app=$!
groups+=("$app")
wait_for 30 "port $client:out_$playback_ports" has_port "$client:out_$playback_ports"

# The client's ports: out_1 to out_N, all outputs.
expected=$(seq 1 "$playback_ports" | sed "s/^/$client:out_/")
actual=$(jack_lsp "$client:" | sort -V)
[ "$actual" = "$expected" ] || fail "the ports of $client are:
$actual
expected:
$expected"
outputs_listed=$(jack_lsp -p "$client:" | grep -c 'output')
[ "$outputs_listed" -eq "$playback_ports" ] || fail "$outputs_listed of $playback_ports ports of $client are outputs"

# The standalone's own channels are connected, one to one, to the playback ports; no others are.
connected=$(jack_lsp -c "$client:" | awk -v c="$client" 'index($1, c ":") == 1 { port = $1; next } { print port " " $1 }')
expected=$(seq 1 "$outputs" | awk -v c="$client" '{ print c ":out_" $1 " system:playback_" $1 }')
[ "$connected" = "$expected" ] || fail "connections of $client:
$connected
expected:
$expected"
echo "$client has $playback_ports output ports, $outputs of them connected to the playback ports"

# Recording first, then PLAY: the recording holds the pattern's first hit.
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -n 1 || true)
[ -n "$window" ] || fail "no window of the standalone"
setsid timeout 30 jack_rec -f "$work/main.wav" -d 5 "$client:out_1" "$client:out_2" >"$work/jack_rec.log" 2>&1 &
recorder=$!
groups+=("$recorder")
wait_for 10 "recorder on $client:out_2" sh -c "jack_lsp -c '$client:out_2' | grep -q jackrec"
"$here/press-play.sh" "$window"
wait "$recorder" || fail "jack_rec failed"
echo "late blocks while playing: $(grep -c 'XRun' "$work/jackd.log" || true)"
# Five seconds from the key press hold two bars of the pattern: eight eighth notes in a row are
# found in them even after a late block.
python3 "$here/eighth-note-onsets.py" "$work/main.wav" 120 8
