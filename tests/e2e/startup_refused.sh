#!/usr/bin/env bash
# Start-ups that end at a message box, whose OK ends the program. No modules: discovery, asked once, finds
# none, the splash shows the message, OK ends with status 0. A driver file that is not a library, or lacks
# one function: the box alone, before any window or driver call, and OK ends with status 1.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

# NAME|VARIABLE|WINDOWS (the splash and the box carry the panel's title)|STATUS|THE CALL TRACE
for run in "no modules|OST7720_SIM_MODULES=|2|0|ost7720_find(0, 50, 10) -> 0 => [0], 0, \"VXI0\"" \
    "not a library|OST7720_DRIVER=${K7720_NOT_A_LIBRARY:-}|1|1|" "lacking one|OST7720_DRIVER=${K7720_LACKS_ONE:-}|1|1|"; do
    IFS='|' read -r name variable windows status calls <<<"$run"
    e2e_start_panel "$variable"
    e2e_wait "$E2E_TIMEOUT" "$name: the message box" e2e_windows_are "$windows" "$APP_TITLE"
    box="" area=""  # the box is the smallest window
    for wid in $(e2e_windows "$APP_TITLE"); do
        e2e_geometry "$wid"
        if [ -z "$area" ] || [ $((GW * GH)) -lt "$area" ]; then box=$wid area=$((GW * GH)); fi
    done
    [ "$(cat "$TRACE")" = "$calls" ] || e2e_fail "$name: the calls before OK are not [$calls]: $(cat "$TRACE")"
    e2e_quiet 0.3 "$name: before OK"  # the box is modal and waits
    e2e_windows_are "$windows" "$APP_TITLE" || e2e_fail "$name: another window beside the message box"
    e2e_key "$box" Return
    e2e_wait_exit "$status" "$name: OK"
    [ "$(cat "$TRACE")" = "$calls" ] || e2e_fail "$name: driver calls after OK: $(cat "$TRACE")"
done
