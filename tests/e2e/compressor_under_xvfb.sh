#!/usr/bin/env bash
# Records a show through the real dialogs on a private Xvfb server: "Create
# AVI" ticked in the start-up dialog brings the "select compressor" dialog;
# Enter there takes its preselected MJPEG and the show is recorded into
# techdemo.avi in the show folder. Then Escape in the compressor dialog
# (Cancel) must end the program at once, with exit code 0, and leave that
# techdemo.avi exactly as it was, with no file beside it.
# Usage: compressor_under_xvfb.sh MIRAVELD SHOW_DIR
# Exit 0 passed, 77 skipped (no Xvfb or xdotool), anything else failed.
set -u
BIN=$1
SHOW=$2

. "$(dirname "$0")/xvfb_session.sh"

# The recording is written into the show folder: play a copy.
mkdir "$work/show"
cp "$SHOW/script.txt" "$work/show/"

# Starts the player, ticks "Create AVI" (the check box before OK) and
# accepts; sets `compressor` to the compressor dialog's window.
start_and_ask_for_a_recording() {
  "$BIN" --log "$work/log" --record-seconds 1 "$work/show" >"$work/out" 2>"$work/err" &
  player=$!
  local dialog
  dialog=$(timeout 30 xdotool search --sync --name '^MIRAVELD by gRELTOVa$' | head -n1)
  [ -n "$dialog" ] || fail "the start-up dialog did not appear"
  timeout 10 xdotool windowfocus "$dialog" key shift+Tab space Tab Return || fail "could not answer the start-up dialog"
  # Finding the encoders that work takes a few seconds.
  compressor=$(timeout 60 xdotool search --sync --name '^select compressor$' | head -n1)
}

# Waits for the player to end; sets `rc` to its exit code, or "running".
wait_for_player() {
  for _ in $(seq 300); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$player" 2>/dev/null; then rc=running; return; fi
  wait "$player"
  rc=$?
  player=""
}

start_and_ask_for_a_recording
[ -n "$compressor" ] || fail "the compressor dialog did not appear after Create AVI"
timeout 10 xdotool windowfocus "$compressor" key Return || fail "could not press Enter in the compressor dialog"
wait_for_player
[ "$rc" = 0 ] || fail "the recording ended with $rc"
[ -s "$work/show/techdemo.avi" ] || fail "no techdemo.avi in the show folder"
if command -v ffprobe >/dev/null; then
  streams=$(ffprobe -v error -count_packets -show_entries stream=codec_name,nb_read_packets -of csv=p=0 \
    "$work/show/techdemo.avi")
  [ "$streams" = "mjpeg,25" ] || fail "techdemo.avi holds '$streams', not 25 MJPEG frames"
fi

recorded=$(md5sum <"$work/show/techdemo.avi")
: >"$work/log"
start_and_ask_for_a_recording
[ -n "$compressor" ] || fail "the compressor dialog did not appear again"
timeout 10 xdotool windowfocus "$compressor" key Escape || fail "could not press Escape in the compressor dialog"
wait_for_player
[ "$rc" = 0 ] || fail "Cancel in the compressor dialog ended the program with $rc"
grep -q "Returning from Demoinit" "$work/log" && fail "the script went on after Cancel"
[ "$(md5sum <"$work/show/techdemo.avi")" = "$recorded" ] || fail "Cancel changed the earlier techdemo.avi"
[ "$(ls -A "$work/show")" = "$(printf 'script.txt\ntechdemo.avi')" ] || fail "Cancel left $(ls -A "$work/show")"
exit 0
