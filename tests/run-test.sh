#!/usr/bin/env bash
# Runs one test binary with a private HOME/XDG tree. Modes: plain (offscreen), xvfb (real X server
# with OpenGL), keyring (private D-Bus session with an unlocked gnome-keyring, offscreen),
# xvfb-keyring (both: the real X server and the private session).
set -u
mode="$1"; home="$2"; shift 2
# Homes under another folder, so that two runs of one build tree can go side by side.
if [ -n "${APP_TEST_HOME_ROOT:-}" ]; then
    home="$APP_TEST_HOME_ROOT/$(basename "$home")"
fi
if [ -z "${APP_TEST_LSAN_RETRY:-}" ]; then
    # Every run starts from an empty home, as on a fresh clone: a cache or setting left by the
    # previous run of the same build tree must not change what a suite sees.
    rm -rf "$home" "$home.again"
fi
mkdir -p "$home"/{config,data,cache,runtime}
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
       XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
export QTEST_FUNCTION_TIMEOUT="${QTEST_FUNCTION_TIMEOUT:-90000}"
# Waits grow with how slow the machine runs now (scripts/calibrate, through the build's
# APP_TEST_MACHINE_FACTOR) and with the build's own slowdown: the suite's default. A factor set in
# the environment is taken as it is.
if [ -z "${APP_TEST_WAIT_FACTOR:-}" ] && [ -n "${APP_TEST_DEFAULT_WAIT_FACTOR:-}" ]; then
    export APP_TEST_WAIT_FACTOR="$APP_TEST_DEFAULT_WAIT_FACTOR"
fi
# The render thread draws alone. The software GL driver's threads (one per core, beside the render
# thread) cost a suite about a third more CPU for no shorter run, with suites side by side on every
# core; on fewer than four cores they took the CPU from the program and its fake server, whose
# answers then came after the tests' waits.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# The GL driver's compiled shaders are shared by the suites of one tree: llvmpipe compiles each
# shader with LLVM on a window's first frame, seconds of CPU under the sanitizers, and the GUI
# thread waits for that frame. No suite can see this cache (the driver's, not the product's).
export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-$(dirname "$home")/.mesa-shader-cache}"
here="$(cd "$(dirname "$0")" && pwd)"
# The fake server's pictures and clips (ffmpeg's work) are made once, by the first suite that
# needs them, instead of by every suite while its program waits for answers. The folder is named
# after the code that makes them, so a change to it makes them again.
if [ -z "${APP_TEST_MEDIA_DIR:-}" ]; then
    media_code=$(cat "$here"/../tools/fakefrigate/{fakemedia,exportroutes}.cpp 2>/dev/null | md5sum | cut -c1-12)
    export APP_TEST_MEDIA_DIR="$(dirname "$home")/.fake-media-$media_code"
fi
# True when every leak record of a LeakSanitizer report was allocated by one of the functions of
# Qt's cross-thread signal relay, the relay's own object among them.
only_qml_relay() {
    awk '
        /^(Direct|Indirect) leak of/ { want = 1; next }
        want && /^ *#1 / {
            want = 0; records++
            if ($0 ~ /QQmlData::signalEmitted\(/) { relay++; next }
            if ($0 ~ /QObject::QObject\(QObject\*\)|QObject::event\(QEvent\*\)|QtSharedPointer::ExternalRefCountData::getAndRef\(/) next
            other++
        }
        END { exit !(records > 0 && relay > 0 && other == 0) }
    ' "$1"
}
if [ -n "${APP_TEST_PRELOAD:-}" ] && [ -z "${APP_TEST_NO_LEAK_CHECK:-}" ] \
    && [ -z "${APP_TEST_LSAN_RETRY:-}" ]; then
    # LeakSanitizer's stop-the-world tracer itself crashes now and then at exit ("Tracer caught
    # signal"), after every test has passed and before any leak is looked at. Only that crash gets
    # one more run; a leak report or a failed test fails at once.
    log="$home/run.log"
    APP_TEST_LSAN_RETRY=1 "$0" "$mode" "$home" "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$log" \
        && grep -q "LeakSanitizer has encountered a fatal error" "$log" \
        && ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log" && ! grep -q "^FAIL!" "$log"; then
        echo "run-test: LeakSanitizer's tracer crashed at exit; running the suite once more" >&2
        APP_TEST_LSAN_RETRY=1 exec "$0" "$mode" "$home.again" "$@"
    fi
    # Two of Qt's own leaks show only as indirect leaks, with no direct leak, no failed test and no
    # address error; a leak of ours comes back on the second run, and only the first is forgiven.
    if [ "$status" -ne 0 ] && grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log" \
        && ! grep -q "^Direct leak" "$log" && ! grep -q "^FAIL!" "$log" && ! grep -q "ERROR: AddressSanitizer" "$log"; then
        # Qt gives a network access manager's thread five seconds to end when the manager is deleted
        # at exit, then lets it go with everything it holds (on a starved machine).
        if grep -q "QNetworkAccessManager::QNetworkAccessManager" "$log"; then
            echo "run-test: only Qt's network objects were left at exit (a late network thread); running the suite once more" >&2
            APP_TEST_LSAN_RETRY=1 exec "$0" "$mode" "$home.again" "$@"
        fi
        # Qt Qml relays a signal sent from another thread (a render thread's) to its object through a
        # proxy object, and never frees the proxy when the object is gone before the relay arrives (a
        # window closing while its render thread still signals): the proxy, its private part, its
        # connection list and its guarded pointer. A block allocated by our code is not forgiven.
        if only_qml_relay "$log"; then
            echo "run-test: only Qt's relay of a signal from another thread was left at exit; running the suite once more" >&2
            APP_TEST_LSAN_RETRY=1 exec "$0" "$mode" "$home.again" "$@"
        fi
    fi
    exit "$status"
fi
if [ -n "${APP_TEST_PRELOAD:-}" ]; then
    # Sanitizer builds: libraries stay mapped until exit, so LeakSanitizer can name the module of
    # every allocation instead of reporting records of an unloaded X/GL library as ours.
    export LD_PRELOAD="$APP_TEST_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    if [ -n "${APP_TEST_NO_LEAK_CHECK:-}" ]; then
        export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
    fi
    if [ -n "${APP_TEST_ASAN_EXTRA:-}" ]; then
        export ASAN_OPTIONS="$ASAN_OPTIONS:$APP_TEST_ASAN_EXTRA"
    fi
fi
case "$mode" in
plain)
    export QT_QPA_PLATFORM=offscreen
    unset DBUS_SESSION_BUS_ADDRESS
    exec "$@"
    ;;
xvfb | xvfb-keyring)
    unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
    # Each suite takes a display number at random from a wide range and the X server reports it
    # once it accepts clients. The lowest free number would be taken again at once after another
    # suite's server ended, whose late clean-up can remove the new server's socket file, and a
    # program started later by the suite would then find no display. A number held by another
    # server makes Xvfb end at once: another is tried.
    display=""
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        n=$((100 + RANDOM % 30000))
        # -noreset: the suites' programs come and go, and a server regenerating after its last
        # client left refuses the next one for a moment.
        coproc XVFB { exec Xvfb ":$n" -displayfd 1 -noreset -nolisten tcp -screen 0 1600x1000x24 2>"$home/xvfb.log"; }
        xvfb_pid=$XVFB_PID
        if read -r -t 30 display <&"${XVFB[0]}"; then
            break
        fi
        display=""
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    done
    if [ -z "$display" ]; then
        echo "Xvfb did not start:" >&2; cat "$home/xvfb.log" >&2; exit 1
    fi
    trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
    export DISPLAY=":$display"
    # A client of its own answered before the suite starts.
    for _ in $(seq 1 60); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.5
    done
    if [ "$mode" = xvfb-keyring ]; then
        dbus-run-session -- "$here/with-keyring.sh" "$@"
        exit $?
    fi
    "$@"
    exit $?
    ;;
keyring)
    export QT_QPA_PLATFORM=offscreen
    exec dbus-run-session -- "$here/with-keyring.sh" "$@"
    ;;
*)
    echo "unknown mode $mode" >&2; exit 2 ;;
esac
