#!/usr/bin/env bash
# Driver failures injected into the simulator. Esc and the close button on a report go on as Yes does;
# Yes goes on and the panel stays usable; No ends the program at once with status 0, calling nothing more.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_require python3

# go_to_report [FAILURES WAYS]: Go, each failed poll's report left one of the ways (Esc, close), up to the
# report of the range read after the block failing once, which waits (its text is tests/core's part).
go_to_report() {
    e2e_start_main "OST7720_SIM_FAIL=${1:-}ost7720_getRange:-1105:1"
    main_button Go
    local way
    for way in ${2:-}; do
        e2e_wait_dialog "$MAIN"
        e2e_windows_are 2 "$APP_TITLE" || e2e_fail "more than one box on the screen"
        if [ "$way" = Esc ]; then e2e_key "$DIALOG" Escape; else e2e_close "$DIALOG"; fi
        e2e_dialog_gone "$way"
        e2e_panel_alive || e2e_fail "$way on the report ended the panel"
    done
    e2e_wait_dialog "$MAIN"
    e2e_trace_has '^ost7720_getRange\([0-9]+, 1\) -> -1105$' || e2e_fail "a report without the failed call in the trace"
    e2e_quiet 0.3 "before the question was answered"
}

# The poll failing twice, then Yes: the block ends as usual, and the next Go reads a block and the range
# without a report.
go_to_report ost7720_blockAvailable:-1105:2, "Esc close"
[ "$(e2e_trace_count '^ost7720_blockAvailable.* -> -1105')" -eq 2 ] || e2e_fail "not two failed polls"
before=$(e2e_trace_lines)
e2e_key "$DIALOG" y
e2e_dialog_gone Yes
e2e_wait "$E2E_TIMEOUT" "the run to end after Yes" e2e_trace_since_has "$before" "$E2E_RESET"
n=$(e2e_reads 1)
e2e_go_single
e2e_reads_reach 1 $((n + 1)) || e2e_fail "the next Go read no block"
e2e_trace_since_has "$BEFORE" '^ost7720_getRange\([0-9]+, 1\) -> 0 => 2$' || e2e_fail "the next Go did not read the range"
e2e_exit_clean

# No: the program ends at once; the details are the last call, not even the session is closed.
go_to_report
e2e_key "$DIALOG" n
e2e_wait_exit 0 No
[[ $(tail -n 1 "$TRACE") == ost7720_errorDetails* ]] || e2e_fail "driver calls after No: $(tail -n 1 "$TRACE")"
