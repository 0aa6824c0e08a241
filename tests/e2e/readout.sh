#!/usr/bin/env bash
# The reading under the pointer: after a single block with trace 1 in a file, the pointer over the
# trace shows in the band below the channel, the sample's time and the value the file holds; a marker
# line stands at the pointer, and both go when it leaves. Without OCR, the log category
# k7720.readout (off unless QT_LOGGING_RULES turns it on) gives each reading as the band shows it,
# and screenshots show the text and the marker appear and go. Zooming: a 65536-point block of the
# 1 kHz sine drawn whole is a solid band; wheel notches bring it close enough to show separate
# periods, a double click returns to the whole block.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_require import compare convert
e2e_start_panel QT_LOGGING_RULES=k7720.readout.info=true
e2e_wait_main

e2e_display_files 0 trace1.txt
e2e_go_single
file_done() { [ "$(wc -l <"$E2E_DIR/trace1.txt")" -eq 1025 ]; }
e2e_wait "$E2E_TIMEOUT" "the block in trace1.txt" file_done

# Pictures of the window; the band under the traces (70 % of the width from 10 %, from 71 % of
# the height to the top of Go at 85.5 %); the colour of one pixel.
e2e_shot "$MAIN" "$E2E_DIR/before.png"
e2e_geometry "$MAIN"
band_changed() { e2e_changed "$E2E_DIR/before.png" "$1" 0.1 0.712 0.7 0.14; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
marker="srgb(255,200,40)"

# The pointer at 40 % of the width, half-way down the picture: column c of the picture, which
# starts at a tenth of the window's width and is 70 % of it wide. The sample there is at
# x = -1.02 % of 1024 + (c + 0.5) / width x 1.02 x 1024 of the drawing, sample x - 1; a pixel
# is 1.7 samples wide, so the reading may name one sample to either side of the one worked out.
e2e_at "$MAIN" 0.4 0.36
xdotool mousemove "$PX" "$PY"
col=$((PX - GX - $(e2e_int "$GW * 0.1 + 0.5")))
expected=$(awk -v c="$col" -v w="$(e2e_int "$GW * 0.7 + 0.5")" \
    'BEGIN { x = -10.24 + (c + 0.5) / w * 1044.48; printf "%d", (x - 1 >= 0) ? int(x - 0.5) : 0 }')
has_reading() { grep -qE '^k7720\.readout: Chan 1   t = ' "$E2E_DIR/panel.log"; }
e2e_wait "$E2E_TIMEOUT" "a reading in the panel's log" has_reading
reading=$(grep -E '^k7720\.readout: ' "$E2E_DIR/panel.log" | tail -n 1)
e2e_note "pointer over column $col (sample $expected): $reading"
[[ $reading =~ ^k7720\.readout:\ Chan\ 1\ \ \ t\ =\ ([0-9.]+)\ (us|ms|s)\ \ \ (-?[0-9.E+-]+)$ ]] ||
    e2e_fail "the reading is not channel, time and value: '$reading'"
sample=$(awk -v t="${BASH_REMATCH[1]}" -v u="${BASH_REMATCH[2]}" \
    'BEGIN { s = (u == "us") ? 1e-6 : (u == "ms") ? 1e-3 : 1; printf "%d", t * s * 51200 + 0.5 }')
value=${BASH_REMATCH[3]}
[ $((sample - expected)) -ge -1 ] && [ $((sample - expected)) -le 1 ] ||
    e2e_fail "the reading names sample $sample, not the one under the pointer ($expected)"
in_file=$(sed -n "$((sample + 1))p" "$E2E_DIR/trace1.txt" | tr -d '"\r ')
[ "$value" = "$in_file" ] || e2e_fail "sample $sample reads $value, the file holds $in_file"

# The band shows the reading and the marker stands at the pointer; both go when it leaves.
shows_reading() {
    e2e_shot "$MAIN" "$E2E_DIR/over.png"
    [ "$(pixel "$E2E_DIR/over.png" $((PX - GX)) $((PY - GY - 40)))" = "$marker" ] &&
        [ "$(band_changed "$E2E_DIR/over.png")" -gt 50 ]
}
e2e_wait "$E2E_TIMEOUT" "the marker and the reading on the screen" shows_reading
e2e_note "the band shows the reading: $(band_changed "$E2E_DIR/over.png") pixels changed"
e2e_at "$MAIN" 0.9 0.6
xdotool mousemove "$PX" "$PY"
reading_gone() {
    e2e_shot "$MAIN" "$E2E_DIR/after.png"
    [ "$(band_changed "$E2E_DIR/after.png")" -eq 0 ] && [ "$(e2e_changed "$E2E_DIR/before.png" "$E2E_DIR/after.png" 0.1 0.01 0.7 0.7)" -eq 0 ]
}
e2e_wait "$E2E_TIMEOUT" "the reading and the marker to go" reading_gone

# The block size through the keyboard (Tab as on the page's grid), then OK.
main_button Meas
e2e_wait_page "Measurement Control"
e2e_key "$PAGE" Tab Tab Tab Tab ctrl+a && xdotool type -- 65536
page_ok
e2e_back_to_main "Measurement Control"
e2e_go_single
e2e_trace_since_has "$BEFORE" '^ost7720_getBlocksize\([0-9]+, [0-9]+\) -> 0 => 65536$' ||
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
