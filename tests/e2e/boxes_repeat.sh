#!/usr/bin/env bash
# Repeat with an output file that cannot be written: one "Couldn't create" box per block read,
# never two on the screen, and nothing (no poll, no read) runs while a box is up. Each OK lets
# the run go on to exactly one more block.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_panel
e2e_wait_main
main_button Display
e2e_wait_page "Display Controls"
disp_file 0 /nonexistent/dir/x.txt
page_ok
e2e_back_to_main "Display Controls"
e2e_choose_repeat
main_button Go
for block in 1 2 3; do
    e2e_wait "$E2E_TIMEOUT" "block $block" e2e_reads_reach 1 "$block"
    e2e_wait_dialog "$MAIN"
    lines=$(e2e_trace_lines)
    sleep 1  # the poll would run ten times in this second
    [ "$(e2e_trace_lines)" -eq "$lines" ] || e2e_fail "driver calls behind the box: $(e2e_trace_since "$lines")"
    e2e_windows_are 2 "$APP_TITLE" || e2e_fail "$(($(e2e_window_count "$APP_TITLE") - 1)) boxes on the screen"
    [ "$(e2e_reads 1)" -eq "$block" ] || e2e_fail "$(e2e_reads 1) blocks read for $block boxes"
    e2e_key "$DIALOG" Return
done
e2e_note "three blocks, one box each, and no call while a box was up"
