#!/usr/bin/env bash
# Output files: a single block rewrites them, Repeat appends and draws a trace that moves only inside its
# area; after Stop no block is read. A file that cannot be written: one "Couldn't create" box per block,
# never two on the screen, nothing runs while one is up, and each OK lets exactly one more block in.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_require import compare
e2e_start_main

file1="$E2E_DIR/trace1.txt"  # absolute
file2="trace2.txt"           # relative to the panel's folder
name_files() { disp_file 0 "$file1" && disp_channel 1 2 && disp_file 1 "$file2"; }
e2e_on_page Display "Display Controls" name_files

# check_blocks BLOCKS FILE...: exactly these blocks of 1024 samples of the 1 V sine and element 0, each
# line a quoted standard number text ended by CR LF.
check_blocks() {
    local report f
    for f in "${@:2}"; do
        report=$(awk -v blocks="$1" '
            function fail(why) { printf "line %d: %s: [%s]\n", NR, why, $0; bad = 1; exit }
            !sub(/\r$/, "") { fail("not ended by CR LF") }
            !/^"[ -](0|[1-9][0-9]*(\.[0-9]*[1-9])?|\.[0-9]*[1-9])(E[+-][0-9]+)?"$/ { fail("not the standard number text, quoted") }
            { v = substr($0, 3, length($0) - 3) * (substr($0, 2, 1) == "-" ? -1 : 1) }
            (NR - 1) % 1025 == 1024 {
                if ($0 != "\" 0\"") fail("a block does not close with element 0")
                if (peak < 0.9 || peak > 1.1) fail("block peak " peak ", not the 1 V sine")
                peak = 0; next
            }
            v > peak || -v > peak { peak = v < 0 ? -v : v }
            END { if (!bad && NR != blocks * 1025) { printf "%d lines, not %d blocks of 1025\n", NR, blocks; bad = 1 }; exit bad }
        ' "$f") || e2e_fail "$f: $report"
    done
}
has_lines() { [ -f "$1" ] && [ "$(wc -l <"$1")" -eq "$2" ]; }

# Single block: both files hold the one block, read once from each channel; a second run rewrites them.
for run in 1 2; do
    e2e_go_single
    e2e_wait "$E2E_TIMEOUT" "the files to be written" has_lines "$E2E_DIR/$file2" 1025
    [ "$(e2e_reads 1) $(e2e_reads 2)" = "$run $run" ] || e2e_fail "a single block did not read channels 1 and 2 once each"
    check_blocks 1 "$file1" "$E2E_DIR/$file2"
done

# Repeat appends: the files end with one more block than were read.
e2e_on_page Meas "Measurement Control" meas_repeat
n=$(e2e_reads 1)
main_button Go

# The trace moves: a picture after the first block and one that differs from it inside the trace area
# (70% of the width from 10% and 70% of the height from 1%), and nowhere else but on Go ("Reading").
e2e_wait "$E2E_TIMEOUT" "a block" e2e_reads_reach 1 $((n + 1))
e2e_shot "$MAIN" "$E2E_DIR/first.png"
e2e_geometry "$MAIN"
shots=("$E2E_DIR/first.png" "$E2E_DIR/second.png")
moved() { e2e_shot "$MAIN" "${shots[1]}" && inside=$(e2e_changed "${shots[@]}" 0.1 0.01 0.7 0.7) && [ "$inside" -gt 500 ]; }
e2e_wait "$E2E_TIMEOUT" "the trace to move" moved
whole=$(e2e_changed "${shots[@]}") go=$(e2e_changed "${shots[@]}" 0 0.855 0.16 0.145)
[ $((whole - inside - go)) -eq 0 ] || e2e_fail "$((whole - inside - go)) pixels changed outside the trace area, $go on Go"

# Stop: the measurement is reset and no block is read after it.
e2e_stop_run
e2e_quiet 0.5 "after Stop"
check_blocks $((1 + $(e2e_reads 1) - n)) "$file1" "$E2E_DIR/$file2"

e2e_on_page Display "Display Controls" disp_file 0 /nonexistent/dir/x.txt
n=$(e2e_reads 1)
main_button Go
for block in 1 2 3; do
    e2e_wait "$E2E_TIMEOUT" "block $block" e2e_reads_reach 1 $((n + block))
    e2e_wait_dialog "$MAIN"
    e2e_quiet 1 "behind the box"
    e2e_windows_are 2 "$APP_TITLE" || e2e_fail "$(($(e2e_window_count "$APP_TITLE") - 1)) boxes on the screen"
    [ "$(e2e_reads 1)" -eq $((n + block)) ] || e2e_fail "$(($(e2e_reads 1) - n)) blocks read for $block boxes"
    e2e_key "$DIALOG" Return
done
