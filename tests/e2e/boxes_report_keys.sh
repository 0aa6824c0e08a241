#!/usr/bin/env bash
# Esc and the close button on the driver-error report go on as Yes does; only No ends the panel.
# The poll fails twice: the first report is dismissed with Esc, the second with the close
# button; the panel lives on and the run reads its block. Exit then closes the session and ends the
# program with status 0.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_require python3
e2e_start_panel OST7720_SIM_FAIL=ost7720_blockAvailable:-1105:2
e2e_wait_main
main_button Go
for way in Esc close; do
    e2e_wait_dialog "$MAIN"
    e2e_windows_are 2 "$APP_TITLE" || e2e_fail "more than one box on the screen"
    if [ "$way" = Esc ]; then e2e_key "$DIALOG" Escape; else e2e_close "$DIALOG"; fi
    e2e_dialog_gone "$way"
    e2e_panel_alive || e2e_fail "$way on the report ended the panel"
    e2e_note "$way closed the report and the panel goes on"
done
e2e_wait "$E2E_TIMEOUT" "the run to read its block and end" e2e_trace_has "$E2E_RESET"
[ "$(e2e_trace_count '^ost7720_blockAvailable.* -> -1105')" -eq 2 ] || e2e_fail "not two failed polls"
[ "$(e2e_reads 1)" -eq 1 ] || e2e_fail "the run did not read one block"
e2e_one_window "$APP_TITLE" || e2e_fail "a box is left on the screen"
main_button Exit
e2e_exit_clean Exit
