#!/usr/bin/env bash
# Plays a show on a private Xvfb server through the real start-up dialog:
# the dialog must appear with its title, Enter must accept its defaults
# (first mode, full screen), the show window must open, and Escape in it
# must end the show with exit code 0 long before the show itself ends. Then
# Escape in the dialog (Cancel) must end the program at once, with 0.
# Usage: dialog_under_xvfb.sh MIRAVELD SHOW_DIR
# Exit 0 passed, 77 skipped (no Xvfb or xdotool), anything else failed.
set -u
BIN=$1
SHOW=$2

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 77; }
done

work=$(mktemp -d)
xvfb=""
player=""
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  for f in "$work"/err "$work"/log; do [ -s "$f" ] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
  exit 1
}

# Xvfb picks a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 SDL_AUDIODRIVER=dummy

"$BIN" --log "$work/log" "$SHOW" 2>"$work/err" &
player=$!

dialog=$(timeout 30 xdotool search --sync --name '^MIRAVELD by gRELTOVa$' | head -n1)
[ -n "$dialog" ] || fail "the start-up dialog did not appear"
timeout 10 xdotool windowfocus "$dialog" key Return || fail "could not press Enter in the dialog"

# The show runs once the clock is reset.
for _ in $(seq 300); do grep -q "Reseting timer" "$work/log" 2>/dev/null && break; sleep 0.1; done
grep -q "Reseting timer" "$work/log" || fail "the show did not start after the dialog"
# xdotool's name search misses SDL's UTF-8 titles: look at the player's
# windows one by one.
show=""
for window in $(xdotool search --pid "$player"); do
  [ "$(xdotool getwindowname "$window")" = "MIRAVELD minute" ] && show=$window
done
[ -n "$show" ] || fail "no show window"
timeout 10 xdotool windowfocus "$show" key Escape || fail "could not press Escape in the show window"

# The show lasts a minute: only Escape ends it this soon.
for _ in $(seq 150); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player" 2>/dev/null && fail "Escape did not end the show"
wait "$player"
rc=$?
player=""
[ "$rc" -eq 0 ] || fail "the player exited with $rc"

: >"$work/log"
"$BIN" --log "$work/log" "$SHOW" 2>"$work/err" &
player=$!
dialog=$(timeout 30 xdotool search --sync --name '^MIRAVELD by gRELTOVa$' | head -n1)
[ -n "$dialog" ] || fail "the start-up dialog did not appear again"
timeout 10 xdotool windowfocus "$dialog" key Escape || fail "could not press Escape in the dialog"
for _ in $(seq 150); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player" 2>/dev/null && fail "Cancel did not end the program"
wait "$player"
rc=$?
player=""
[ "$rc" -eq 0 ] || fail "the player exited with $rc after Cancel"
grep -q "Returning from Demoinit" "$work/log" && fail "the script went on after Cancel"
exit 0
