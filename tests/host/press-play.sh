#!/usr/bin/env bash
# press-play.sh WINDOW
# Starts the standalone instrument's pattern with the space bar. Without a window manager a new
# window has no keyboard focus until it is clicked: the click lands on the banner at the window's
# foot, which does nothing.
set -euo pipefail
window=$1
height=$(xdotool getwindowgeometry "$window" | awk -F '[ x]+' '/Geometry/ { print $4 }')
xdotool mousemove --window "$window" 20 $((height - 10)) click 1
sleep 0.5
xdotool key --window "$window" space
