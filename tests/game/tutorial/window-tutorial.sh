#!/usr/bin/env bash
# A new player's first start in a real window on a virtual X display, pressed from outside with
# xdotool as a player's mouse would: the title screen leads to the tutorial, every line is read and
# tapped away, the grill, the guest, the level-up and the receipt are worked as the lines ask, the
# cash-up goes to the lobby, where the day's attendance gift is taken; a second start goes straight
# to the lobby.
# Usage: tests/game/tutorial/window-tutorial.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/window-tutorial}"
game="$build/app/game/bungeo"
[ -x "$game" ] || { echo "window-tutorial: build the game first ($game)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window-tutorial: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

rm -rf "$out" && mkdir -p "$out/data"   # an empty data directory: a new player

. "$root/tests/support/window-play.sh"
window_display "$out"

# A line: wait for its step, let it type (1 s), tap the panel where nothing else is.
line() {  # line STEP
  wait_for "튜토리얼 단계 : $1" 60
  sleep 1.4
  press 0 -700 "line $1"
}

# The grill (pan centres in canvas pixels), the fire button and the area buttons.
pan_x=(-381 -136 109)
pan_y=(247 -24 -296 -568)
fire_x=385; fire_y=-615
work_grill() {  # one round: dough, topping and flip on every pan, fire, bake, take everything off
  for r in 0 1 2 3; do
    for c in 0 1 2; do
      press "${pan_x[$c]}" "${pan_y[$r]}" "pan $r,$c"; sleep 0.15
      press "${pan_x[$c]}" "${pan_y[$r]}" "pan $r,$c"; sleep 0.15
      press "${pan_x[$c]}" "${pan_y[$r]}" "pan $r,$c"; sleep 0.5
    done
    press "$fire_x" "$fire_y" "fire"; sleep 0.2
  done
  for _ in 1 2 3 4 5 6; do press "$fire_x" "$fire_y" "fire"; sleep 1; done
  for r in 0 1 2 3; do
    for c in 0 1 2; do
      press "${pan_x[$c]}" "${pan_y[$r]}" "pan $r,$c take off"; sleep 0.2
    done
  done
}

window_game "$game" "$out/data" "$out/game.log"
title_screen

line Welcome
line Name
line Dough;   sleep 0.3; press 109 -24 "dough"
line Topping; sleep 0.3; press 109 -24 "topping"
line Flipper; sleep 0.3; press 109 -24 "flip"
line Fire
for _ in $(seq 40); do   # the heat bakes the pastry to GOOD
  seen "튜토리얼 단계 : Make" && break
  press "$fire_x" "$fire_y" "fire"; sleep 1
done
line Make
for _ in 1 2 3; do
  seen "튜토리얼 단계 : Shelf" && break
  work_grill
done
line Shelf
line GuestVisit
line AreaButton; sleep 0.3; press -258 -850 "to the guests"
line Zone
line Order
# The guest stands in one of the four order-zone slots (its head at y -140, its give button above
# at y 116 once it is selected); a touch on an empty slot does nothing.
guest_x=""
for x in -375 -125 125 375; do
  press "$x" -140 "guest at $x"; sleep 0.8
  if seen "튜토리얼 단계 : Receive"; then guest_x=$x; break; fi
done
[ -n "$guest_x" ] || { echo "window-tutorial: no guest to touch" >&2; exit 1; }
line Receive; sleep 0.3
press "$guest_x" 116 "give"
line Skill
if seen "게임 상태 : Levelup"; then
  sleep 2                                  # the cards turn over
  press -234 320 "the first skill"; sleep 0.5
  press 0 -318 "select"
fi
line OpenTime
line Receipt
line Bye
line God
wait_for "튜토리얼 완료" 5
sleep 5   # the receipt's reveal
press -252 -815 "normal cash-up"
wait_for "Day settled" 20
wait_for "Tutorial Scene Clear." 10
# The lobby opens a new player's attendance calendar by itself: day one's gift, then the exit.
sleep 3
deposits() { grep -c "최종 붕어금화" "$log" || true; }   # the wallet's new gold total
before=$(deposits)
press -300 360 "day one's gift"
lobby=0
for _ in $(seq 50); do
  [ "$(deposits)" -gt "$before" ] && { lobby=1; break; }
  sleep 0.1
done
[ "$lobby" = 1 ] || echo "window-tutorial: no attendance gift in the lobby" >&2
sleep 1
press 0 -610 "calendar closed"
sleep 1
stop_game

# The second start: straight to the lobby.
window_game "$game" "$out/data" "$out/game2.log"
title_screen
sleep 3
stop_game

steps=$(grep -c "튜토리얼 단계" "$out/game.log" || true)
echo "== tutorial steps shown: $steps of 18"
echo "== the day: $(grep -E '게임 상태' "$out/game.log" | sed 's/\[info\] //' | tr '\n' ' ')"
missing=$(grep -cE "Failed to load|not found \(|cannot be loaded|Sprite not found|AudioClip Mission" "$out/game.log" || true)
echo "== missing assets logged: $missing"
grep -E "Failed to load|not found \(|cannot be loaded|Sprite not found|AudioClip Mission" "$out/game.log" || true
ok=1
[ "$steps" -eq 18 ] || ok=0
grep -q "튜토리얼 완료" "$out/game.log" || ok=0
grep -q '"Tutorial"' "$out/data/prefs.json" || ok=0
grep -q "Day settled" "$out/game.log" || ok=0
[ "$lobby" = 1 ] || ok=0                                   # the lobby, touched in the window
grep -q "튜토리얼 단계" "$out/game2.log" && ok=0           # the second start: no tutorial
grep -q "Loading Scene Clear." "$out/game2.log" || ok=0   # but it did leave the title screen
[ "$missing" -eq 0 ] || ok=0
echo "window-tutorial: $([ $ok = 1 ] && echo ok || echo FAILED)"
[ $ok = 1 ]
