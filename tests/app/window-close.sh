#!/usr/bin/env bash
# The ways a windowed run ends, on a virtual X display, with the game built as the caller gives it
# (under the sanitizers in ./test):
#   - the window's close request (SIGTERM takes the same path): the quit save is sent and answered,
#     and the process ends cleanly;
#   - the window destroyed from outside, and the X server killed: the display goes away in the
#     middle of a frame; the process ends at once with status 1, without a sanitizer report.
# Usage: tests/app/window-close.sh GAME
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail
game="$1"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window-close: $tool is missing" >&2; exit 77; }
done
work="$(mktemp -d)"
xvfb=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "window-close: $*" >&2; failures=$((failures + 1)); }

# start NAME: a fresh X display and the game on it, in the lobby of a player past the tutorial.
start() {
  local name="$1"
  echo "window-close: $name"
  mkdir -p "$work/$name"
  echo '{"Tutorial": 1}' >"$work/$name/prefs.json"
  for attempt in 1 2 3 4 5; do
    display=":$(( 100 + RANDOM % 400 ))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 0.5
    kill -0 "$xvfb" 2>/dev/null && break
    xvfb=""
  done
  [ -n "$xvfb" ] || { fail "no X display"; return 1; }
  # Leak checking stays off in a real window, as in the window smoke test: the X and GL client
  # libraries load modules whose allocations LeakSanitizer can neither name nor suppress. Every
  # other check of the sanitizers stays on.
  DISPLAY="$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$game" --data-dir "$work/$name" --sign-in --renderer software \
    >"$work/$name.log" 2>&1 &
  pid=$!
  # A minute: under the sanitizers on a busy machine the first save can take a while.
  for _ in $(seq 600); do
    grep -q "Successful user data send" "$work/$name.log" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$name: the game did not reach its first save"; cat "$work/$name.log" >&2
  return 1
}

# finish NAME EXPECTED_STATUS: waits for the game, then checks its status and its log.
finish() {
  local name="$1" expected="$2" status
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running 10 s later"
    kill -9 "$pid"
  fi
  wait "$pid"; status=$?
  pid=""
  kill -9 "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; xvfb=""
  [ "$status" = "$expected" ] || fail "$name: ended with status $status, not $expected"
  if grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" "$work/$name.log"; then
    fail "$name: sanitizer report"; grep -A20 -E "Sanitizer|runtime error:" "$work/$name.log" | head -40 >&2
  fi
}

if start close; then
  kill -TERM "$pid"
  finish close 0
  grep -A1000 "어플 강제 종료함" "$work/close.log" | grep -q "Successful user data send" ||
    fail "close: the quit save was not answered before the end"
fi

if start destroyed; then
  window="$(DISPLAY="$display" timeout 10 xdotool search --pid "$pid" | head -1)"
  [ -n "$window" ] && DISPLAY="$display" timeout 10 xdotool windowclose "$window"
  finish destroyed 1
  grep -q "The display went away" "$work/destroyed.log" || fail "destroyed: no word of the display going"
fi

if start server-gone; then
  kill -9 "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  finish server-gone 1
fi

[ "$failures" = 0 ] && echo "window-close: ok"
exit $(( failures > 0 ))
