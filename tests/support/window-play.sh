# Shared by the scripts that play the game in a real window on a virtual X display, pressed from
# outside with xdotool as a player's mouse would. Source it, then:
#   window_display OUT        a fresh Xvfb display (ended, with the game, when the script exits)
#   window_game GAME DATA LOG the game on it, signed in with DATA as its data directory (by itself
#                             once DATA holds a profile); sets
#                             game_pid, log and the window's origin
#   press X Y LABEL, drag X0 Y0 X1 Y1   at canvas pixels; presses are logged to OUT/presses.log
#   wait_for TEXT SECONDS     until the game's log shows TEXT
#   shot NAME                 a picture of the display, OUT/NAME.png
#   title_screen              the update notes read and closed (when they open), then the touch on the title
#   stop_game
# The window is 540 x 960: half the 1080 x 1920 canvas, whose origin is its centre with y up.

window_out=""
xvfb_pid=""
game_pid=""
log=""
wx0=0
wy0=0

window_cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  return 0
}

window_display() {  # window_display OUT
  window_out="$1"
  local display=":$(( 100 + RANDOM % 100 ))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$window_out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  trap window_cleanup EXIT
  export DISPLAY="$display"
  sleep 1
}

window_game() {  # window_game GAME DATA_DIR LOG
  log="$3"
  ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy "$1" --data-dir "$2" --sign-in --renderer software \
    >"$log" 2>&1 &
  game_pid=$!
  local window=""
  for _ in $(seq 50); do
    window="$(xdotool search --pid "$game_pid" 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "$(basename "$0"): no game window" >&2; exit 1; }
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  wx0=$X
  wy0=$Y
}

stop_game() {
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}

press() {  # press CANVAS_X CANVAS_Y LABEL
  local wx=$(( ($1 + 540) / 2 )) wy=$(( (960 - $2) / 2 ))
  local at
  at="$(date +%H:%M:%S.%3N)"
  xdotool mousemove $(( wx0 + wx )) $(( wy0 + wy )) mousedown 1 sleep 0.05 mouseup 1
  echo "$at $3" >>"$window_out/presses.log"
}

drag() {  # drag FROM_X FROM_Y TO_X TO_Y (canvas pixels)
  local x0=$(( ($1 + 540) / 2 )) y0=$(( (960 - $2) / 2 )) x1=$(( ($3 + 540) / 2 )) y1=$(( (960 - $4) / 2 ))
  xdotool mousemove $(( wx0 + x0 )) $(( wy0 + y0 )) mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(( wx0 + x0 + (x1 - x0) * i / 8 )) $(( wy0 + y0 + (y1 - y0) * i / 8 )) sleep 0.03
  done
  xdotool mouseup 1
}

seen() { grep -q -- "$1" "$log"; }

shot() {  # shot NAME: the display as OUT/NAME.png, when ImageMagick can read it (else nothing)
  command -v convert >/dev/null && convert x:root "$window_out/$1.png" 2>/dev/null || true
}

wait_for() {  # wait_for TEXT SECONDS
  for _ in $(seq $(( $2 * 10 ))); do
    seen "$1" && return 0
    sleep 0.1
  done
  echo "$(basename "$0"): \"$1\" did not appear within $2 s" >&2
  return 1
}

title_screen() {
  wait_for "Successful user data send" 30
  sleep 1
  # The update notes open first while they are new to this player; their button works once they
  # have been read to the end.
  if seen "Update notes shown"; then
    for _ in 1 2 3 4; do drag 0 -300 0 500; sleep 0.3; done
    sleep 1
    press 0 -688 "update notes closed"
    sleep 0.5
  fi
  press 0 0 "title screen"
}
