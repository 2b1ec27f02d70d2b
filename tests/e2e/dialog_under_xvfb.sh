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

. "$(dirname "$0")/xvfb_session.sh"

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
