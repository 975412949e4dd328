#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the end-to-end tests against Tavrin on a desktop, as users have it,
# started here on a virtual screen and ended afterwards:
#   scripts/ci/desktop-test.sh wayland   a headless Wayland compositor (weston),
#                                     Tavrin on its Xwayland server
#   scripts/ci/desktop-test.sh wm        a reparenting window manager (openbox)
#                                     and a compositor (picom) on Xvfb
# Each first proves that the desktop is really there, and fails if not.
set -euo pipefail
cd "$(dirname "$0")/../.."

mode="${1:-}"
case "$mode" in
    wayland) bash scripts/lib/deps.sh weston xwayland x11-utils iproute2 ;;
    wm) bash scripts/lib/deps.sh openbox picom x11-utils ;;
    *)
        echo "usage: $0 wayland|wm" >&2
        exit 2
        ;;
esac
# The window manager and its compositor get a virtual display of their own
# (deps.sh has installed Xvfb by now).
if [ "$mode" = wm ] && [ -z "${TAVRIN_DESKTOP_ON_XVFB:-}" ]; then
    TAVRIN_DESKTOP_ON_XVFB=1 exec bash scripts/lib/with-xvfb.sh bash scripts/ci/desktop-test.sh wm
fi

bash scripts/lib/build.sh default

workdir="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$workdir"
}
trap cleanup EXIT
fail() {
    echo "desktop-test.sh: $*" >&2
    for log in "$workdir"/*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}
# Waits up to a minute for a pattern in a log, while its writer lives.
await() {
    local pattern="$1" log="$2" pid="$3"
    for _ in $(seq 600); do
        grep -q -- "$pattern" "$log" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Software GL: the same rasteriser as on Xvfb, which has no other, where
# the desktop's X server could offer a GPU's.
export LIBGL_ALWAYS_SOFTWARE=1
check=build/default/tools/tavrin_desktop_check

if [ "$mode" = wayland ]; then
    export XDG_RUNTIME_DIR="$workdir/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # Its X server starts when the first X client connects. It ends with
    # this script, killed outright too: nothing else would end a headless
    # compositor.
    setpriv --pdeathsig TERM -- weston --backend=headless-backend.so --xwayland --socket=tavrin-wayland \
        --width=1920 --height=1080 --idle-time=0 --log="$workdir/weston.log" \
        >"$workdir/weston-out.log" 2>&1 &
    pids+=($!)
    await "xserver listening on display" "$workdir/weston.log" "${pids[0]}" ||
        fail "weston did not offer an X display"
    number=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$workdir/weston.log" | head -n 1)
    export DISPLAY=":$number"
    xdpyinfo >/dev/null 2>&1 || fail "no X server answers on $DISPLAY"
    # The process behind the display's socket must be Xwayland, not some
    # other X server that happened to be there.
    owner=$(ss -xlp | grep -F "/tmp/.X11-unix/X$number " || true)
    case "$owner" in
        *'"Xwayland"'*) echo "desktop-test.sh: $DISPLAY is served by Xwayland under weston" ;;
        *) fail "the X server on $DISPLAY is not Xwayland: ${owner:-no process listens there}" ;;
    esac
    "$check" WM_S0 || fail "weston's X window manager is not running on $DISPLAY"
else
    openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
    pids+=($!)
    picom --backend xrender >"$workdir/picom.log" 2>&1 &
    pids+=($!)
    "$check" WM_S0 _NET_WM_CM_S0 || fail "openbox and picom are not both running on $DISPLAY"
    echo "desktop-test.sh: $DISPLAY has openbox as its window manager and picom as its compositor"
fi

# One Tavrin at a time: they share the desktop's screen, pointer and keyboard.
export TAVRIN_E2E_DISPLAY="$DISPLAY"
bash scripts/lib/ctest.sh "desktop-test.sh on the $mode desktop" default -L "e2e|storm" -j 1
