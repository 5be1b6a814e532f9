# Shared by the scripts that play the game in a real window on a virtual X display, pressed from
# outside with xdotool as a player's mouse would. Source it, then:
#   window_display OUT        a fresh Xvfb display (ended, with the game, when the script exits)
#   window_server SERVER ASSETS DIR
#                             a bungeo-server on a free loopback port with its database in DIR and
#                             the title data and advert cards of the built ASSETS; the next
#                             window_game plays on it
#   window_game GAME DATA LOG the game on it, signed in with DATA as its data directory (by itself
#                             once DATA holds a profile); sets
#                             game_pid, log and the window's origin
#   press X Y LABEL, drag X0 Y0 X1 Y1   at canvas pixels; presses are logged to OUT/presses.log
#   wait_for TEXT SECONDS     until the game's log shows TEXT
#   shot NAME                 a picture of the game's window, OUT/NAME.png (from the display's
#                             frame buffer, which Xvfb keeps in OUT as an XWD file)
#   title_screen              the update notes read and closed (when they open), then the touch on the title
#   stop_game
# The window is 540 x 960: half the 1080 x 1920 canvas, whose origin is its centre with y up.

window_out=""
xvfb_pid=""
server_pid=""
backend_args=()
game_pid=""
log=""
wx0=0
wy0=0

window_cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  return 0
}

window_display() {  # window_display OUT
  window_out="$1"
  local display=":$(( 100 + RANDOM % 100 ))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -fbdir "$window_out" >"$window_out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  trap window_cleanup EXIT
  export DISPLAY="$display"
  sleep 1
}

window_server() {  # window_server SERVER ASSETS DIR
  local port=""
  mkdir -p "$3"
  ASAN_OPTIONS=detect_leaks=0 "$1" --listen 127.0.0.1:0 --db "$3/server.sqlite" \
    --title-data "$2/TitleData" --adverts "$2/Adverts" >"$3/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    port="$(sed -n 's/^bungeo-server listening on http:\/\/127.0.0.1:\([0-9]*\)$/\1/p' "$3/server.log")"
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "$(basename "$0"): the server did not start:" >&2; cat "$3/server.log" >&2; exit 1; }
  backend_args=(--backend "http://127.0.0.1:$port")
}

window_game() {  # window_game GAME DATA_DIR LOG
  log="$3"
  ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy "$1" --data-dir "$2" --sign-in --renderer software \
    "${backend_args[@]}" >"$log" 2>&1 &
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

shot() {  # shot NAME: the game's window as OUT/NAME.png, cut from the display's frame buffer
  python3 - "$window_out/Xvfb_screen0" "$window_out/$1.png" "$wx0" "$wy0" 540 960 <<'PY' || true
import struct, sys, zlib
src, dst, x0, y0, w, h = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:7])
data = open(src, 'rb').read()
# An XWD dump: a header of big-endian 32-bit fields, the window name, the colour map, the pixels.
(header_size, _, _, depth, width, height, _, byte_order, _, _, _, bpp, line_bytes, _, _, _, _, _, _,
 ncolors) = struct.unpack('>20I', data[:80])
if bpp != 32:
    sys.exit(f"shot: {bpp} bits a pixel; the display is meant to have 32")
pixels = header_size + ncolors * 12
rows = []
for y in range(y0, min(y0 + h, height)):
    line = data[pixels + y * line_bytes + x0 * 4: pixels + y * line_bytes + min(x0 + w, width) * 4]
    row = bytearray(b'\0')
    for i in range(0, len(line), 4):
        b, g, r = (line[i], line[i + 1], line[i + 2]) if byte_order == 0 else (line[i + 3], line[i + 2], line[i + 1])
        row += bytes((r, g, b))
    rows.append(bytes(row))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', (len(rows[0]) - 1) // 3, len(rows), 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b'')
open(dst, 'wb').write(png)
PY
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
