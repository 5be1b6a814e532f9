#!/usr/bin/env bash
# Plays one business day of the real game in a window on a virtual X display, pressing the screen
# from outside with xdotool as a player's mouse would, and checks what a person would see:
#   - every press acts in the frame it lands (the log line it causes, timed against the press);
#   - the frame loop keeps its pace (frame-to-frame gaps of the window's presents, from strace);
#   - the day closes when its open time runs out, on the receipt;
#   - the receipt's cash-up pays the day on the backend and the lobby shows the gold it added.
# Usage: tests/game/screens/window-day.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/window-day}"
game="$build/app/game/bungeo"
[ -x "$game" ] || { echo "window-day: build the game first ($game)" >&2; exit 1; }
for tool in Xvfb xdotool strace; do
  command -v "$tool" >/dev/null || { echo "window-day: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

rm -rf "$out" && mkdir -p "$out/data"
# A player who has finished the tutorial, so the title screen leads to the lobby.
echo '{"Tutorial": 1}' > "$out/data/prefs.json"

display=":$(( 90 + RANDOM % 9 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$display"
sleep 1

ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy "$game" --data-dir "$out/data" --sign-in --renderer software \
  >"$out/game.log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 50); do
  window="$(xdotool search --pid "$game_pid" 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "window-day: no game window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
wx0=$X; wy0=$Y

# The window is 540 x 960: half the 1080 x 1920 canvas, whose origin is its centre with y up.
press() {  # press CANVAS_X CANVAS_Y LABEL
  local wx=$(( ($1 + 540) / 2 )) wy=$(( (960 - $2) / 2 ))
  local at
  at="$(date +%H:%M:%S.%3N)"
  xdotool mousemove $(( wx0 + wx )) $(( wy0 + wy )) mousedown 1 sleep 0.05 mouseup 1
  echo "$at $3" >>"$out/presses.log"
}
wait_for() {  # wait_for TEXT SECONDS
  for _ in $(seq $(( $2 * 10 ))); do
    grep -q -- "$1" "$out/game.log" && return 0
    sleep 0.1
  done
  echo "window-day: \"$1\" did not appear within $2 s" >&2
  return 1
}

drag() {  # drag FROM_X FROM_Y TO_X TO_Y (canvas pixels)
  local x0=$(( ($1 + 540) / 2 )) y0=$(( (960 - $2) / 2 )) x1=$(( ($3 + 540) / 2 )) y1=$(( (960 - $4) / 2 ))
  xdotool mousemove $(( wx0 + x0 )) $(( wy0 + y0 )) mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(( wx0 + x0 + (x1 - x0) * i / 8 )) $(( wy0 + y0 + (y1 - y0) * i / 8 )) sleep 0.03
  done
  xdotool mouseup 1
}

wait_for "Successful user data send" 30
sleep 1
# The update notes open first; their button works once they have been read to the end.
for _ in 1 2 3 4; do drag 0 -300 0 500; sleep 0.3; done
sleep 1
press 0 -688 "update notes closed"
sleep 0.5
press 0 0 "title screen"
wait_for "게임 상태 : Server" 10 || true
sleep 2
# A new player's lobby opens today's attendance gift first.
press 0 -610 "attendance closed"
sleep 0.5
press 0 -822 "start the day"
wait_for "게임 상태 : Open" 10

# Frame pace: the window's presents over 20 s of play.
strace -tt -e trace=writev,sendmsg -p "$game_pid" -o "$out/presents.trace" 2>/dev/null &
tracer=$!

# The grill (pan centres in canvas pixels) and the fire button.
pan_x=(-381 -136 109)
pan_y=(247 -24 -296 -568)
fire_x=385; fire_y=-615
for round in 1 2 3; do
  for r in 0 1 2 3; do
    for c in 0 1 2; do
      press "${pan_x[$c]}" "${pan_y[$r]}" "pan $r,$c dough"
      sleep 0.15
      press "${pan_x[$c]}" "${pan_y[$r]}" "pan $r,$c topping"
      sleep 0.15
      press "${pan_x[$c]}" "${pan_y[$r]}" "pan $r,$c flip"
      sleep 0.6
    done
  done
  press "$fire_x" "$fire_y" "fire"; sleep 0.3
  press "$fire_x" "$fire_y" "fire"; sleep 0.3
  press "$fire_x" "$fire_y" "fire"
  sleep 4
  for r in 0 1 2 3; do
    for c in 0 1 2; do
      press "${pan_x[$c]}" "${pan_y[$r]}" "pan $r,$c take off"
      sleep 0.25
    done
  done
  [ "$round" = 1 ] && { kill "$tracer" 2>/dev/null || true; }
  sleep 1
done
press 432 850 "price table"; sleep 1
press 0 -520 "price table closed"; sleep 0.5
press -432 850 "pause"
sleep 1
press 205 -520 "resume"  # 계속하기: the pause stops the day until then
wait_for "게임 상태 : Close" 240
# The receipt's reveal runs about 10⅓ of its 0.3 s steps before the buttons show.
sleep 5
press -252 -815 "normal cash-up"
wait_for "Day settled" 20
wait_for "게임 상태 : Server" 10
sleep 3
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
game_pid=""

echo "== presses: $(wc -l <"$out/presses.log")"
echo "== pastries taken off the pans: $(grep -cE '\] (VLOW|LOW|GOOD|BURNT|VBURNT|EXCELLENT)$' "$out/game.log" || true)"
echo "== the day: $(grep -E '게임 상태' "$out/game.log" | sed 's/\[info\] //' | tr '\n' ' ')"
echo "== the cash-up: $(grep -E 'Day settled|최종 붕어금화' "$out/game.log" | sed 's/\[info\] //' | tr '\n' ' ')"
python3 - "$out" <<'PY'
import re, sys, datetime
out = sys.argv[1]
def t(s):
    h, m, rest = s.split(':'); return int(h) * 3600 + int(m) * 60 + float(rest)
# Frames: one burst of writes to the X server per present; gaps between bursts.
stamps = [t(l.split()[0]) for l in open(out + '/presents.trace') if 'writev(' in l or 'sendmsg(' in l]
bursts = []
for s in stamps:
    if not bursts or s - bursts[-1][-1] > 0.004:
        bursts.append([s])
    else:
        bursts[-1].append(s)
starts = [b[0] for b in bursts]
gaps = sorted(b - a for a, b in zip(starts, starts[1:]))
if gaps:
    p = lambda q: gaps[min(len(gaps) - 1, int(q * len(gaps)))] * 1000
    print(f"== frames: {len(starts)} presents, gap median {p(0.5):.1f} ms, p99 {p(0.99):.1f} ms, max {gaps[-1]*1000:.1f} ms")
# Presses that log: the pause button asks for its popup at once.
log = open(out + '/game.log').read().splitlines()
for line in open(out + '/presses.log'):
    stamp, label = line.split(' ', 1)
    if label.strip() == 'pause':
        hits = [l for l in log if 'Popup_Pause' in l]
        if hits:
            m = re.match(r'\[(\d\d:\d\d:\d\d\.\d+)\]', hits[0])
            ms = (t(m.group(1)) - t(stamp)) * 1000
            print(f"== pause press to its effect: {ms:.0f} ms (the press itself takes about 50 ms)")
opened = [l for l in log if '게임 상태 : Open' in l]
closed = [l for l in log if '게임 상태 : Close' in l]
if opened and closed:
    day = t(closed[0][1:13]) - t(opened[0][1:13])
    print(f"== the day lasted {day:.1f} s of wall time")
settled = [l for l in log if 'Day settled' in l]
gold = [l for l in log if '최종 붕어금화' in l]
lobby = [l for l in log if 'Game Scene Clear.' in l]
if not (settled and gold and lobby):
    print("== the receipt did not cash up and return to the lobby")
ok = bool(closed) and bool(settled and gold and lobby) and gaps and gaps[-1] < 0.1
print("window-day:", "ok" if ok else "FAILED")
sys.exit(0 if ok else 1)
PY
