#!/usr/bin/env bash
# Zooming into a block: a 65536-point block of the 1 kHz sine (1280 periods) drawn whole is a solid
# band; wheel notches over the trace bring it close enough to show separate periods, a double
# click returns to the whole block.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_require import convert
e2e_start_panel
e2e_wait_main

# The block size box on the Measurement page: the first white run of the row 7 pixels below
# 5/14 of the page's height, the middle of the Blocksize frame (its place depends on the font).
main_button Meas
e2e_wait_page "Measurement Control"
e2e_shot "$PAGE" "$E2E_DIR/meas.png"
e2e_geometry "$PAGE"
box_x=$(convert "$E2E_DIR/meas.png" -crop "${GW}x1+0+$(e2e_int "$GH * 5 / 14 + 7")" +repage txt:- |
    awk -F'[,:( ]+' '/#FFFFFF/ { if (++run == 30 && !x) x = $1 - 15; next } { run = 0 } END { if (x) print x }')
[ -n "$box_x" ] || e2e_fail "no block size box on the Measurement page"
e2e_type "$PAGE" 0 "5 / 14" "$box_x" 7 65536
page_ok
e2e_back_to_main "Measurement Control"
before=$(e2e_trace_lines)
main_button Go
e2e_wait "$E2E_TIMEOUT" "the 65536-point block to be read" e2e_trace_since_has "$before" "$E2E_RESET"
e2e_trace_since_has "$before" '^ost7720_getBlocksize\([0-9]+, [0-9]+\) -> 0 => 65536$' ||
    e2e_fail "the block size typed was not 65536"

# The picture's middle row (0 V): how many of its pixels are the trace's and in how many runs.
# The picture is 70 % of the window's width from 10 %, and from 1 % to 71 % of its height.
e2e_geometry "$MAIN"
row="$(e2e_int "$GW * 0.7 - 4")x1+$(e2e_int "$GW * 0.1 + 2")+$(e2e_int "$GH * 0.36")"
trace_in_row() { # SHOT: sets GREEN (pixels) and RUNS
    read -r GREEN RUNS < <(convert "$1" -crop "$row" +repage txt:- | awk -F'[(),]+' 'NR > 1 {
        g = ($4 > 200 && $3 < 160); n += g; runs += g && !prev; prev = g } END { print n + 0, runs + 0 }')
}
width=$(e2e_int "$GW * 0.7 - 4")
e2e_shot "$MAIN" "$E2E_DIR/whole.png"
trace_in_row "$E2E_DIR/whole.png"
e2e_note "whole block: $GREEN of $width pixels of the middle row are the trace's, in $RUNS runs"
[ "$GREEN" -gt $((width * 9 / 10)) ] || e2e_fail "the whole block is not a solid band"

# 22 notches closer: 0.8^22 of 65536 samples, some 11 periods across.
e2e_at "$MAIN" 0.45 0.36
xdotool mousemove "$PX" "$PY" click --repeat 22 --delay 20 4
periods_apart() {
    e2e_shot "$MAIN" "$E2E_DIR/zoomed.png"
    trace_in_row "$E2E_DIR/zoomed.png"
    [ "$GREEN" -lt $((width / 4)) ] && [ "$RUNS" -ge 8 ]
}
e2e_wait "$E2E_TIMEOUT" "separate periods of the sine" periods_apart
e2e_note "zoomed: $GREEN pixels of the middle row in $RUNS runs (two crossings a period)"

xdotool click --repeat 2 1
whole_again() {
    e2e_shot "$MAIN" "$E2E_DIR/again.png"
    trace_in_row "$E2E_DIR/again.png"
    [ "$GREEN" -gt $((width * 9 / 10)) ]
}
e2e_wait "$E2E_TIMEOUT" "the whole block after a double click" whole_again
e2e_panel_alive || e2e_fail "the panel ended"
