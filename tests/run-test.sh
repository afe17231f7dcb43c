#!/usr/bin/env bash
# Runs one test binary with a private HOME/XDG tree. Modes: plain (offscreen), xvfb (real X server
# with OpenGL), keyring (private D-Bus session with an unlocked gnome-keyring, offscreen).
set -u
mode="$1"; home="$2"; shift 2
mkdir -p "$home"/{config,data,cache,runtime}
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
       XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
export QTEST_FUNCTION_TIMEOUT="${QTEST_FUNCTION_TIMEOUT:-90000}"
here="$(cd "$(dirname "$0")" && pwd)"
case "$mode" in
plain)
    export QT_QPA_PLATFORM=offscreen
    unset DBUS_SESSION_BUS_ADDRESS
    exec "$@"
    ;;
xvfb)
    unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        # Mesa unloads libxcb-glx while its per-display records are still referenced; kept loaded,
        # LeakSanitizer sees those records as reachable instead of reporting them from an unknown module.
        export LD_PRELOAD="libxcb-glx.so.0${LD_PRELOAD:+:$LD_PRELOAD}"
        export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
    fi
    # A random starting display keeps parallel tests from racing for the same free number.
    exec xvfb-run -a -n $((99 + RANDOM % 800)) -s "-screen 0 1600x1000x24" "$@"
    ;;
keyring)
    export QT_QPA_PLATFORM=offscreen
    exec dbus-run-session -- "$here/with-keyring.sh" "$@"
    ;;
*)
    echo "unknown mode $mode" >&2; exit 2 ;;
esac
