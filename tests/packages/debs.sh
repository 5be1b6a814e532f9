#!/usr/bin/env bash
# Builds the two Debian packages from a built tree, unpacks each into a temporary root and runs what
# they installed from there, away from the build tree: the game renders a screenshot from its own
# assets, the server answers /health. A plain `cmake --install` to another prefix must work the same.
#   debs.sh BUILD_DIR CPACK CMAKE
set -euo pipefail
build=$1
cpack=$2
cmake=$3

if ! command -v dpkg-deb >/dev/null 2>&1; then
    echo "SKIPPED: dpkg-deb is missing (Debian package dpkg), so no .deb can be unpacked here"
    exit 77
fi

work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need() {  # need FILE WHAT: the file (or the link's target) exists
    [ -e "$1" ] || fail "$2: ${1#"$work"/} is missing"
}

# --- build and unpack --------------------------------------------------------------------------

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the packages" >&2
    exit 1
fi
game_deb=$(find "$work/out" -maxdepth 1 -name 'bungeo_*.deb')
server_deb=$(find "$work/out" -maxdepth 1 -name 'bungeo-server_*.deb')
if [ -z "$game_deb" ] || [ -z "$server_deb" ]; then
    ls -l "$work/out"
    echo "FAIL: cpack did not make bungeo_*.deb and bungeo-server_*.deb" >&2
    exit 1
fi
# The staging copies are not needed once the packages exist (the disk may be shared and small).
rm -rf "$work/out/_CPack_Packages"
root="$work/root"
mkdir -p "$root"
dpkg-deb -x "$game_deb" "$root"
dpkg-deb -x "$server_deb" "$root"
dpkg-deb -e "$server_deb" "$work/server-control"

# --- what each package declares ----------------------------------------------------------------

field() { dpkg-deb -f "$1" "$2"; }
expect_field() {  # expect_field DEB FIELD PATTERN: the field matches the extended regex
    local value
    value=$(field "$1" "$2")
    echo "$value" | grep -Eq "$3" || fail "$(basename "$1") $2 \"$value\" does not match /$3/"
}
expect_field "$game_deb" Package '^bungeo$'
expect_field "$game_deb" Depends '(^|, )fonts-nanum($|,| )'
expect_field "$game_deb" Depends 'libsdl2-2\.0-0'
expect_field "$game_deb" Depends 'libsdl2-ttf-2\.0-0'
expect_field "$game_deb" Depends 'libsdl2-mixer-2\.0-0'
expect_field "$game_deb" Depends 'libsqlite3-0'
expect_field "$game_deb" Section '^games$'
expect_field "$server_deb" Package '^bungeo-server$'
expect_field "$server_deb" Depends '(^|, )adduser($|,| )'
expect_field "$server_deb" Depends 'libsqlite3-0'
expect_field "$server_deb" Depends 'libpq5'
if field "$server_deb" Depends | grep -q 'libsdl2'; then
    fail "bungeo-server depends on SDL: $(field "$server_deb" Depends)"
fi
grep -qx '/etc/bungeo-server/bungeo-server.conf' "$work/server-control/conffiles" ||
    fail "the server's settings file is not a conffile"
for script in postinst prerm postrm; do
    [ -x "$work/server-control/$script" ] || fail "bungeo-server has no executable $script"
    sh -n "$work/server-control/$script" || fail "bungeo-server's $script is not valid sh"
done
grep -q 'adduser --system' "$work/server-control/postinst" || fail "postinst makes no system user"

# Each package carries only its own side.
if dpkg-deb -c "$game_deb" | grep -q 'bungeo-server'; then fail "the game package holds server files"; fi
if dpkg-deb -c "$server_deb" | grep -Eq '/usr/bin/bungeo$|share/bungeo/'; then
    fail "the server package holds game files"
fi

# --- what they install -------------------------------------------------------------------------

need "$root/usr/bin/bungeo" "the game"
need "$root/usr/share/bungeo/assets/Scenes" "the game's scenes"
need "$root/usr/share/bungeo/assets/TitleData/TitleData.json" "the game's title data"
for font in Title TitleBold Body BodyBold; do
    need "$root/usr/share/bungeo/assets/Fonts/$font.ttf" "font $font"
done
desktop="$root/usr/share/applications/bungeo.desktop"
need "$desktop" "the desktop entry"
if [ -f "$desktop" ]; then
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    need "$root/usr/bin/${exec_line%% *}" "the desktop entry's Exec"
    need "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" "the desktop entry's icon (SVG)"
    need "$root/usr/share/icons/hicolor/256x256/apps/$icon.png" "the desktop entry's icon (PNG)"
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
    fi
fi

conf="$root/etc/bungeo-server/bungeo-server.conf"
unit="$root/lib/systemd/system/bungeo-server.service"
need "$root/usr/bin/bungeo-server" "the server"
need "$root/usr/bin/bungeo-admin" "the operator's client"
need "$conf" "the server's settings file"
need "$unit" "the server's systemd unit"
if [ -f "$unit" ]; then
    exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
    need "$root${exec_start%% *}" "the unit's ExecStart"
    unit_conf=$(echo "$exec_start" | sed -n 's/.*--config \([^ ]*\).*/\1/p')
    [ "$unit_conf" = /etc/bungeo-server/bungeo-server.conf ] || fail "the unit reads \"$unit_conf\""
    grep -qx 'User=bungeo-server' "$unit" || fail "the unit does not run as bungeo-server"
    grep -qx 'ReadWritePaths=/var/lib/bungeo-server' "$unit" || fail "the unit may not write its database folder"
fi
if [ -f "$conf" ]; then
    setting() { sed -n "s/^$1 *= *\"\(.*\)\"/\1/p" "$conf"; }
    [ "$(setting db)" = /var/lib/bungeo-server/bungeo.db ] || fail "the settings' database is \"$(setting db)\""
    need "$root$(setting title-data)/TitleData.json" "the settings' title data"
    need "$root$(setting adverts)" "the settings' advert cards"
fi

# --- run them from the unpacked root -----------------------------------------------------------

# run_game BIN ASSETS NAME: a screenshot from BIN, which must read ASSETS and log no error.
run_game() {
    local bin=$1 assets=$2 name=$3
    local data="$work/data-$name" shot="$work/$name.png"
    if ! (cd "$work" && env -u BUNGEO_ASSET_DIR HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$bin" --data-dir "$data" --screenshot "$shot") >"$work/$name.out" 2>&1; then
        cat "$work/$name.out"
        fail "$name: the game failed"
        return
    fi
    [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$name: no PNG screenshot"
    grep -qF "Assets from $assets" "$data/bungeo.log" ||
        fail "$name: the game did not read $assets: $(grep 'Assets from' "$data/bungeo.log")"
    if grep -E '\] \[(error|critical)\]' "$data/bungeo.log"; then fail "$name: the game logged errors"; fi
}
run_game "$root/usr/bin/bungeo" "$root/usr/share/bungeo/assets" deb

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" --component game --strip >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
run_game "$prefix/bin/bungeo" "$prefix/share/bungeo/assets" prefix

mkdir -p "$work/server"
"$root/usr/bin/bungeo-server" --config "$conf" --db "$work/server/bungeo.db" \
    --title-data "$root/usr/share/bungeo-server/TitleData" --adverts "$root/usr/share/bungeo-server/Adverts" \
    --listen 127.0.0.1:0 >"$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 600); do
    port=$(sed -n 's|^bungeo-server listening on http://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$work/server.log")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    cat "$work/server.log"
    fail "the installed server did not start"
else
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /health HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    answer=$(cat <&3)
    exec 3>&-
    echo "$answer" | head -1 | grep -q ' 200 ' || fail "/health answered: $answer"
    [ "$(echo "$answer" | tail -1 | tr -d '\r')" = ok ] || fail "/health body: $answer"
    kill -TERM "$server_pid"
    status=0
    wait "$server_pid" || status=$?
    server_pid=""
    [ "$status" -eq 0 ] || { cat "$work/server.log"; fail "the server stopped with status $status"; }
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "packages: $(basename "$game_deb") and $(basename "$server_deb") install and run"
