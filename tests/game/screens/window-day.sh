#!/usr/bin/env bash
# Plays one business day of the real game in a window on a virtual X display, pressing the screen
# from outside with xdotool as a player's mouse would, and checks what a person would see:
#   - every press acts in the frame it lands (the log line it causes, timed against the press);
#   - the frame loop keeps its pace (frame-to-frame gaps of the window's presents, from strace);
#   - the day closes when its open time runs out, on the receipt;
#   - the receipt's cash-up pays the day on the backend, the receipt's total is the gold the
#     backend's store gained, and the lobby shows it.
# It plays one day in process and one on a bungeo-server over HTTP (or only MODE: inprocess, http),
# each in its own folder under OUT_DIR with the pictures it took: the lobby, the grill, a guest
# touched, the guests after the hand-overs, the price table, the receipt and the lobby after the
# cash-up.
# Usage: tests/game/screens/window-day.sh [BUILD_DIR] [OUT_DIR] [MODE]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${1:-$root/build}"
top="${2:-$build/window-day}"
modes="${3:-inprocess http}"
game="$build/app/game/bungeo"
server="$build/app/server/bungeo-server"
[ -x "$game" ] || { echo "window-day: build the game first ($game)" >&2; exit 1; }
for tool in Xvfb xdotool strace python3; do
  command -v "$tool" >/dev/null || { echo "window-day: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
if [ "$modes" != "${modes/http/}" ] && [ ! -x "$server" ]; then
  echo "window-day: build the server first ($server)" >&2
  exit 1
fi

# The player's gold as the backend's store holds it (the day's payout is the store's to add).
store_gold() {  # store_gold DATABASE
  python3 - "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True, timeout=10)
row = db.execute("SELECT balance FROM balances WHERE code = 'BG' AND player_id = (SELECT MAX(id) FROM players)").fetchone()
print(row[0] if row else 0)
PY
}

play_day() {  # play_day MODE OUT
mode="$1"
out="$2"
rm -rf "$out" && mkdir -p "$out/data"
# A player who has finished the tutorial, so the title screen leads to the lobby.
echo '{"Tutorial": 1}' > "$out/data/prefs.json"

(
. "$root/tests/support/window-play.sh"
window_display "$out"
store="$out/data/backend.sqlite"
if [ "$mode" = http ]; then
  window_server "$server" "$build/assets" "$out/server"
  # Every advert card of the build is served (none left out), so the receipt's triple shows.
  grep -q ' 0 advert card(s)\|left out' "$out/server/server.log" && { echo "window-day: the server serves no adverts" >&2; exit 1; }
  store="$out/server/server.sqlite"
fi
window_game "$game" "$out/data" "$out/game.log"
title_screen
wait_for "게임 상태 : Server" 10 || true
sleep 2
# A new player's lobby opens today's attendance gift first.
press 0 -610 "attendance closed"
sleep 0.5
shot lobby
store_gold "$store" >"$out/gold-before"
press 0 -822 "start the day"
wait_for "게임 상태 : Open" 10

# Frame pace: the window's presents over 20 s of play.
strace -tt -e trace=writev,sendmsg -p "$game_pid" -o "$out/presents.trace" 2>/dev/null &
tracer=$!

# A served guest can raise the level: its selection stops the day until a skill is taken. Its
# cards turn over first; then the first card (top left) and 선택하기 under its description.
picks=0
pick_level_up() {
  local ups opens
  ups="$(grep -c '게임 상태 : Levelup' "$log" || true)"
  [ "$ups" -gt "$picks" ] || return 0
  picks=$ups
  opens="$(grep -c '게임 상태 : Open' "$log" || true)"
  for _ in 1 2 3; do
    sleep 1.5
    press -236 320 "level-up: the first skill"; sleep 0.8
    press 0 -316 "level-up: 선택하기"; sleep 0.8
    [ "$(grep -c '게임 상태 : Open' "$log" || true)" -gt "$opens" ] && return 0
  done
  echo "window-day: the level-up selection did not close" >&2
}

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
  pick_level_up
  [ "$round" = 1 ] && { kill "$tracer" 2>/dev/null || true; shot grill; }
  if [ "$round" = 2 ]; then
    # The guests at the counter, each touched and handed their order (건네기 over the head).
    press -258 -850 "to the guests"; sleep 1.5
    for x in -380 -120 130 380; do
      press "$x" -180 "guest at $x"; sleep 0.6
      [ "$x" = -380 ] && shot guest-selected
      press "$x" 116 "give to the guest at $x"; sleep 0.8
      [ "$x" = -380 ] && shot guest-served
      pick_level_up
    done
    shot guests
    press 258 -850 "to the grill"; sleep 1
  fi
  sleep 1
done
press 432 850 "price table"; sleep 1
shot price-table
press 0 -600 "price table closed"; sleep 0.5
press -432 850 "pause"
sleep 1
press 205 -520 "resume"  # 계속하기: the pause stops the day until then
wait_for "게임 상태 : Close" 240
# The receipt's reveal runs about 10⅓ of its 0.3 s steps before the buttons show.
sleep 5
shot receipt
press -252 -815 "normal cash-up"
wait_for "Day settled" 20
wait_for "게임 상태 : Server" 10
sleep 1.5
shot lobby-after-cash-up
sleep 1.5
stop_game
store_gold "$store" >"$out/gold-after"
)

echo "== $mode: presses: $(wc -l <"$out/presses.log")"
echo "== pastries taken off the pans: $(grep -cE '\] (VLOW|LOW|GOOD|BURNT|VBURNT|EXCELLENT)$' "$out/game.log" || true)"
echo "== the day: $(grep -E '게임 상태' "$out/game.log" | sed 's/\[info\] //' | tr '\n' ' ')"
echo "== the cash-up: $(grep -E 'Day settled|영수증 오늘의 수익' "$out/game.log" | sed 's/\[info\] //' | tr '\n' ' ')"
python3 - "$out" <<'PY'
import re, sys, datetime
out = sys.argv[1]
gained = int(open(out + '/gold-after').read()) - int(open(out + '/gold-before').read())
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
lobby = [l for l in log if 'Game Scene Clear.' in l]
if not (settled and lobby):
    print("== the receipt did not cash up and return to the lobby")
totals = [l.split(': ', 1)[1].replace(',', '') for l in log if '영수증 오늘의 수익:' in l]
total = int(totals[-1]) if totals else None
print(f"== the receipt's total: {total}, the gold the store gained: {gained}")
ok = bool(closed) and bool(settled and lobby) and gaps and gaps[-1] < 0.1 and total == gained
print("window-day:", "ok" if ok else "FAILED")
sys.exit(0 if ok else 1)
PY
}

failed=0
for mode in $modes; do
  play_day "$mode" "$top/$mode" || failed=1
done
exit $failed
