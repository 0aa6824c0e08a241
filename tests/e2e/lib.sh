# shellcheck shell=bash disable=SC2034  # sets variables for the scripts that source it
# End-to-end helpers: an X server of the run's own, the panel under it, clicks, screenshots, the call trace.
set -euo pipefail

E2E_SCREEN_W=${E2E_SCREEN_W:-1280}
E2E_SCREEN_H=${E2E_SCREEN_H:-1024}
E2E_TIMEOUT=${E2E_TIMEOUT:-30}  # seconds any one wait may take; generous for a loaded machine
APP_TITLE="Ostrana K7720A Soft Front Panel"
E2E_DIR="" XVFB_PID="" PANEL_PID=""
exec 9>&2  # failures are told even from inside a wait that silences its command

e2e_skip() { echo "SKIP: $*"; exit 77; }
e2e_fail() { echo "FAIL: $*" >&9; exit 1; }
e2e_note() { echo "-- $*"; }
e2e_not() { ! "$@"; }
e2e_int() { awk "BEGIN { printf \"%d\", $1 }"; }  # EXPR: its value, truncated

e2e_require() { # TOOL...: skips the run when one is missing; scripts/bootstrap installs them
    local tool
    for tool; do command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed; the end-to-end runs need the Debian packages xvfb, xdotool and imagemagick"; done
}

# On exit: ends the panel and the X server, then removes the run's files, or keeps them after a failure.
e2e_cleanup() {
    local status=$? pid
    for pid in "$PANEL_PID" "$XVFB_PID"; do
        if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
    done
    [ -n "$E2E_DIR" ] || return 0
    if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then rm -rf "$E2E_DIR" && return 0; fi
    echo "The run's files (call trace, panel log, screenshots) are kept in $E2E_DIR" >&2
    tail -n 20 "$E2E_DIR/panel.log" "$E2E_DIR/calls.txt" >&2 2>/dev/null || true
}

# e2e_init PANEL: the run's folder and an X server on a display it picks itself (parallel runs never share one).
e2e_init() {
    e2e_require Xvfb xdotool
    [ -x "${1:-}" ] || e2e_fail "no panel executable given (got '${1:-}')"
    PANEL=$(realpath "$1")
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/k7720-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN_W}x${E2E_SCREEN_H}x24" -nolisten tcp -noreset \
        3>"$E2E_DIR/display" >"$E2E_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    e2e_wait 10 "the X server to start" test -s "$E2E_DIR/display"
    DISPLAY=":$(head -n 1 "$E2E_DIR/display")"
    export DISPLAY QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    e2e_wait 10 "the X server to answer" xdotool getdisplaygeometry
}

# e2e_wait SECONDS WHAT COMMAND...: polls the command every tenth of a second until it succeeds.
e2e_wait() {
    local deadline=$((SECONDS + $1)) seconds=$1 what=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "timed out after ${seconds}s waiting for $what"
        sleep 0.1
    done
}

# e2e_start_panel [NAME=VALUE...]: the panel in the run's folder with these variables only; calls in $TRACE.
e2e_start_panel() {
    TRACE="$E2E_DIR/calls.txt"
    : >"$TRACE"
    (cd "$E2E_DIR" && exec env -u OST7720_SIM_MODULES -u OST7720_SIM_FAIL -u OST7720_TRACE -u OST7720_DRIVER \
        OST7720_SIM_TRACE="$TRACE" "$@" "$PANEL" >>"$E2E_DIR/panel.log" 2>&1) &
    PANEL_PID=$!
}

e2e_panel_alive() { kill -0 "$PANEL_PID" 2>/dev/null; }

# e2e_wait_exit [STATUS AFTER]: waits for the panel to end; sets PANEL_STATUS, fails unless it is STATUS.
e2e_wait_exit() {
    e2e_wait "$E2E_TIMEOUT" "the panel to end" e2e_not e2e_panel_alive
    PANEL_STATUS=0 && wait "$PANEL_PID" || PANEL_STATUS=$?
    PANEL_PID=""
    [ $# -eq 0 ] || [ "$PANEL_STATUS" -eq "$1" ] || e2e_fail "the panel ended with status $PANEL_STATUS after $2"
}

# e2e_exit_clean [HOW]: Exit (or HOW, done already) ends the panel with status 0, the session's close last.
e2e_exit_clean() {
    local how=${1:-Exit}
    [ $# -gt 0 ] || main_button Exit
    e2e_wait_exit 0 "$how"
    [[ $(tail -n 1 "$TRACE") =~ ^ost7720_close\([0-9]+\)\ -\>\ 0$ ]] ||
        e2e_fail "the last call after $how is not the session's close: $(tail -n 1 "$TRACE")"
}

# e2e_quiet SECONDS WHAT [N]: for that long the panel lives and makes no driver call (none after call N).
e2e_quiet() {
    local lines=${3:-$(e2e_trace_lines)}
    sleep "$1"
    e2e_panel_alive || e2e_fail "the panel ended $2"
    e2e_not e2e_trace_since_has "$lines" . || e2e_fail "driver calls $2: $(e2e_trace_since "$lines")"
}

# Visible top-level windows with exactly this title, one id a line; their count; whether there are N.
e2e_windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
e2e_window_count() { e2e_windows "$1" | grep -c . || true; }
e2e_windows_are() { [ "$(e2e_window_count "$2")" -eq "$1" ]; }  # N TITLE
e2e_one_window() { e2e_windows_are 1 "$1"; }

# e2e_wait_window TITLE: waits until exactly one visible window has this title; sets WIN to it.
e2e_wait_window() { e2e_wait "$E2E_TIMEOUT" "the window \"$1\"" e2e_one_window "$1" && WIN=$(e2e_windows "$1"); }

# The main window after start-up: four channel groups in the trace, the splash gone; sets MAIN.
e2e_wait_main() { e2e_wait "$E2E_TIMEOUT" "the start-up to open the session" e2e_started && e2e_wait_window "$APP_TITLE" && MAIN=$WIN; }

e2e_start_main() { e2e_start_panel "$@" && e2e_wait_main; }  # [NAME=VALUE...]
e2e_started() {
    e2e_panel_alive || e2e_fail "the panel ended during start-up: $(cat "$E2E_DIR/panel.log")"
    e2e_trace_has '^ost7720_createChannelGroup' 4
}

# e2e_wait_page TITLE: a page takes the main window's place (sets PAGE); e2e_back_to_main TITLE: gives it back.
e2e_wait_page() {
    e2e_wait_window "$1" && PAGE=$WIN
    e2e_wait "$E2E_TIMEOUT" "the main window to hand its place to \"$1\"" e2e_windows_are 0 "$APP_TITLE"
}

e2e_back_to_main() {
    e2e_wait "$E2E_TIMEOUT" "the page \"$1\" to close" e2e_windows_are 0 "$1"
    e2e_wait_window "$APP_TITLE" && MAIN=$WIN
}

# e2e_wait_dialog MAIN: a message box, another window with the panel's title ("" at start-up); sets DIALOG.
e2e_wait_dialog() { e2e_wait "$E2E_TIMEOUT" "a message box" e2e_dialog_shown "$1"; }
e2e_dialog_shown() { DIALOG=$(e2e_windows "$APP_TITLE" | grep -vx -- "${1:-none}" | tail -n 1); }
e2e_dialog_up() { grep -qx -- "$DIALOG" <<<"$(e2e_windows "$APP_TITLE")"; }  # DIALOG still on the screen
e2e_dialog_gone() { e2e_wait "$E2E_TIMEOUT" "the message box to close${1:+ after $1}" e2e_not e2e_dialog_up; }  # [AFTER]

# e2e_geometry WID: sets GX GY GW GH to the window's place and size on the screen.
e2e_geometry() {
    read -r GX GY GW GH < <(xdotool getwindowgeometry --shell "$1" | awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }')
    [ -n "$GH" ] || e2e_fail "no window $1"
}

# e2e_at WID FX FY [DX DY]: sets PX PY to fractions FX, FY of the window, moved by DX, DY pixels.
e2e_at() { e2e_geometry "$1" && PX=$(e2e_int "$GX + $GW * ($2) + (${4:-0})") && PY=$(e2e_int "$GY + $GH * ($3) + (${5:-0})"); }

e2e_click() { e2e_at "$@" && xdotool mousemove "$PX" "$PY" click 1; }  # WID FX FY [DX DY]

# e2e_type WID FX FY DX DY TEXT: clicks into a text box, selects what it holds and types TEXT over it.
e2e_type() { e2e_click "$1" "$2" "$3" "$4" "$5" && xdotool key ctrl+a && xdotool type --delay 5 -- "$6"; }

# e2e_key WID KEY...: keys to a window, the pointer over it (no window manager) and the focus on it.
e2e_key() {
    e2e_at "$1" 0.5 0.5 && xdotool mousemove "$PX" "$PY"
    xdotool windowfocus "$1" 2>/dev/null || true
    shift && xdotool key "$@"
}

e2e_shot() { import -window "$1" "$2"; }  # WID FILE: the window's pixels as PNG

# e2e_changed SHOT1 SHOT2 [FX FY FW FH]: pixels that differ, in the whole or in that part of GW x GH.
e2e_changed() {
    local crop=""
    [ $# -eq 2 ] || crop=$(awk -v w="$GW" -v h="$GH" -v x="$3" -v y="$4" -v fw="$5" -v fh="$6" 'BEGIN {
        printf "[%dx%d+%d+%d]", w * fw + 2, h * fh + 2, w * x - 1, h * y - 1 }')
    # shellcheck disable=SC2069  # compare writes the count to stderr: keep that, drop stdout
    compare -metric AE "$1$crop" "$2$crop" null: 2>&1 >/dev/null || true
}

# The main window's buttons: a column centred at 0.9 of the width, button k (1..5) 0.05 high at
# 0.07 k; Go and Exit 0.15 wide and 0.145 high at the bottom, Go at the left, Exit 0.18 from the right.
main_button() {
    local k
    case $1 in
        Go) e2e_click "$MAIN" 0.075 0.9275 3 0 ;;
        Exit) e2e_click "$MAIN" 0.895 0.9275 ;;
        Meas) k=1 ;; Input) k=2 ;; Source) k=3 ;; Display) k=4 ;; VXI) k=5 ;;
        *) e2e_fail "no main-window button $1" ;;
    esac
    if [ -n "${k:-}" ]; then e2e_click "$MAIN" 0.9 "0.07 * $k + 0.025"; fi
}

# OK and Cancel of every page: 1/8 wide from 1/16 and 1/4 of the width, centred 400 twips above 14/15 down.
page_ok() { e2e_click "$PAGE" 0.125 0.9333 0 -27; }
page_cancel() { e2e_click "$PAGE" 0.3125 0.9333 0 -27; }

# e2e_on_page BUTTON TITLE COMMAND...: the page opened from the main window, the command done on it, OK.
e2e_on_page() {
    main_button "$1" && e2e_wait_page "$2"
    "${@:3}"
    page_ok && e2e_back_to_main "$2"
}

# Repeat on the Measurement page: its button's text 30 pixels into the frame at 1/10 of the width, 1/6 down.
meas_repeat() { e2e_click "$PAGE" 0.1 0.1667 30 8; }
# The block size typed on it: Tab stops once in each option group, then in the span and block size boxes.
meas_blocksize() { e2e_key "$PAGE" Tab Tab Tab Tab ctrl+a && xdotool type -- "$1"; }

# The Display page, ROW TEXT: row i (0..3) at (i + 2) / 7 of the height; channel box at 3/8, file at 5/8.
disp_channel() { e2e_type "$PAGE" 0.375 "($1 + 2) / 7" 20 11 "$2"; }
disp_file() { e2e_type "$PAGE" 0.625 "($1 + 2) / 7" 40 10 "$2"; }

# The Input and Source pages' grid, PLACE TEXT: place i at (1 + 2 (i mod 8)) / 18 down, 2/12 (7/12 from 8) across.
grid_field() { e2e_type "$PAGE" "($1 < 8 ? 2 : 7) / 12" "(1 + 2 * ($1 % 8)) / 18" 20 10 "$2"; }

# Call-trace checks, with extended regular expressions.
e2e_trace_count() { grep -cE -- "$1" "$TRACE" || true; }            # PATTERN: lines matching
e2e_trace_has() { [ "$(e2e_trace_count "$1")" -ge "${2:-1}" ]; }     # PATTERN [N]: at least N (1)
e2e_trace_lines() { wc -l <"$TRACE"; }                               # calls so far, to look at later ones
e2e_trace_since() { tail -n +"$(($1 + 1))" "$TRACE"; }               # N: the calls after the first N
e2e_trace_since_has() { grep -qE -- "$2" < <(e2e_trace_since "$1"); } # N PATTERN
e2e_reads() { e2e_trace_count "^ost7720_readFloat64Data\\([0-9]+, $1, .* -> 0 "; }  # CHANNEL: blocks read
e2e_reads_reach() { [ "$(e2e_reads "$1")" -ge "$2" ]; }              # CHANNEL N

E2E_RESET='^ost7720_resetMeasure\([0-9]+, [0-9]+\) -> 0$'

# Go, and the single block's end (the measurement's reset, as every run ends); BEFORE: calls before Go.
e2e_go_single() {
    BEFORE=$(e2e_trace_lines)
    main_button Go
    e2e_wait "$E2E_TIMEOUT" "the single block to end" e2e_trace_since_has "$BEFORE" "$E2E_RESET"
}

# Stops a repeat run with Go (captioned Stop). A click while a block is read ("Reading", disabled)
# is lost, for a user too: when the poll ran twice since and nothing was reset, click again.
e2e_stop_run() {
    local before tries
    for tries in 1 2 3 4 5; do
        before=$(e2e_trace_lines)
        main_button Go
        e2e_wait "$E2E_TIMEOUT" "Stop to reset the measurement or the poll to go on" e2e_stopped_or_polled "$before"
        if e2e_trace_since_has "$before" "$E2E_RESET"; then return 0; fi
        e2e_note "Stop came while a block was read (click $tries lost); clicking again"
    done
    e2e_fail "Stop did not stop the run"
}

e2e_stopped_or_polled() {
    e2e_trace_since_has "$1" "$E2E_RESET" ||
        [ "$(e2e_trace_since "$1" | grep -cE '^ost7720_blockAvailable')" -ge 2 ]
}

# e2e_close WID: a window manager's close button, WM_DELETE_WINDOW, as XClientMessageEvent's longs (x86-64).
e2e_close() {
    python3 - "$1" <<'PY' || e2e_fail "could not send the close request to window $1"
import ctypes as c, sys
x = c.CDLL("libX11.so.6")
x.XOpenDisplay.restype = x.XInternAtom.restype = c.c_ulong
x.XInternAtom.argtypes = [c.c_ulong, c.c_char_p, c.c_int]
x.XSendEvent.argtypes = [c.c_ulong, c.c_ulong, c.c_int, c.c_long, c.c_void_p]
x.XCloseDisplay.argtypes = [c.c_ulong]
d, win = x.XOpenDisplay(None), int(sys.argv[1])
atom = lambda name: x.XInternAtom(d, name, 0)
ev = (c.c_long * 24)(33, 0, 0, 0, win, atom(b"WM_PROTOCOLS"), 32, atom(b"WM_DELETE_WINDOW"))
sent = d and x.XSendEvent(d, win, 0, 0, ev)
sys.exit(0 if sent and x.XCloseDisplay(d) == 0 else 1)  # the close flushes the request
PY
}
