#!/usr/bin/env bash
# Driver libraries that cannot serve, a file that is not a library and a library lacking one of
# the 80 functions: a message box comes before any window and any driver call, and OK ends the
# panel with status 1. (The texts are checked by tests/driver.)
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

for library in "${K7720_NOT_A_LIBRARY:-}" "${K7720_LACKS_ONE:-}"; do
    [ -f "$library" ] || e2e_fail "no library to refuse in K7720_NOT_A_LIBRARY or K7720_LACKS_ONE (got '$library')"
    e2e_start_panel OST7720_DRIVER="$library"
    e2e_wait_window "$APP_TITLE"
    sleep 0.3
    e2e_panel_alive || e2e_fail "the panel ended before OK"
    e2e_one_window "$APP_TITLE" || e2e_fail "another window beside the message box"
    e2e_key "$WIN" Return
    e2e_wait_exit
    [ "$PANEL_STATUS" -eq 1 ] || e2e_fail "$library: the panel ended with status $PANEL_STATUS after OK"
    [ ! -s "$TRACE" ] || e2e_fail "$library: driver calls were made: $(cat "$TRACE")"
    e2e_note "$(basename "$library"): a message box alone, then status 1 and no driver call"
done
