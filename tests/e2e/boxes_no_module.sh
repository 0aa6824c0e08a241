#!/usr/bin/env bash
# With every module unticked on the VXI page no session is open: Go shows one message and starts
# no run, and no driver call follows.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_panel OST7720_SIM_MODULES=8:8:1:0:8
e2e_wait_main
main_button VXI
e2e_wait_page "VXI setup"
# One module: its row is 1/20 of the height from 4/20, its check box from 0.15 of the width.
e2e_click "$PAGE" 0.15 0.225 8 0
page_ok
# Without a module the channel groups cannot be made: each failure is reported; Return is Yes.
report_or_main() { e2e_windows_are 0 "VXI setup" || e2e_dialog_shown "$MAIN"; }
while e2e_wait "$E2E_TIMEOUT" "a report or the main window" report_or_main && e2e_dialog_shown "$MAIN"; do
    e2e_wait_dialog "$MAIN"
    e2e_key "$DIALOG" Return
    e2e_dialog_gone
done
e2e_back_to_main "VXI setup"
e2e_trace_has '^ost7720_close\(' && e2e_not e2e_trace_has '^ost7720_init\(.*-> 0 => [0-9]+$' 2 ||
    e2e_fail "the VXI page did not close the session without opening another"
before=$(e2e_trace_lines)
main_button Go
e2e_wait_dialog "$MAIN"
sleep 1  # a run would poll ten times in this second
e2e_windows_are 2 "$APP_TITLE" || e2e_fail "not one message box"
e2e_key "$DIALOG" Return
e2e_dialog_gone
sleep 0.5
[ "$(e2e_trace_lines)" -eq "$before" ] || e2e_fail "driver calls after Go: $(e2e_trace_since "$before")"
e2e_note "Go showed one message and called nothing"
