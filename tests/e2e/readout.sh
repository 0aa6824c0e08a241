#!/usr/bin/env bash
# The reading under the pointer (its text in the log category k7720.readout) names the file's value, its
# marker stands at the pointer, and both go when it leaves. The 1 kHz sine's 65536-point block is a solid
# band; wheel notches show separate periods and a double click the whole block again.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_require import compare convert
e2e_start_main QT_LOGGING_RULES=k7720.readout.info=true

e2e_on_page Display "Display Controls" disp_file 0 trace1.txt
e2e_go_single
file_done() { [ "$(wc -l <"$E2E_DIR/trace1.txt")" -eq 1025 ]; }
e2e_wait "$E2E_TIMEOUT" "the block in trace1.txt" file_done

# The band under the traces: 70 % of the width from 10 %, from 71 % of the height to the top of Go at 85.5 %.
e2e_shot "$MAIN" "$E2E_DIR/before.png"
e2e_geometry "$MAIN"
band_changed() { e2e_changed "$E2E_DIR/before.png" "$1" 0.1 0.712 0.7 0.14; }

# The pointer at 40 % of the width, half-way down the picture: the reading names a sample (which one
# the unit tests work out; the marker below shows it is the one under the pointer) and the file's value.
e2e_at "$MAIN" 0.4 0.36
xdotool mousemove "$PX" "$PY"
has_reading() { reading=$(grep -E '^k7720\.readout: ' "$E2E_DIR/panel.log" | tail -n 1); }
e2e_wait "$E2E_TIMEOUT" "a reading in the panel's log" has_reading
[[ $reading =~ ^k7720\.readout:\ Chan\ 1\ \ \ t\ =\ ([0-9.]+)\ (us|ms|s)\ \ \ (-?[0-9.E+-]+)$ ]] ||
    e2e_fail "the reading is not channel, time and value: '$reading'"
sample=$(awk -v t="${BASH_REMATCH[1]}" -v u="${BASH_REMATCH[2]}" \
    'BEGIN { s = (u == "us") ? 1e-6 : (u == "ms") ? 1e-3 : 1; printf "%d", t * s * 51200 + 0.5 }')
value=${BASH_REMATCH[3]}
in_file=$(sed -n "$((sample + 1))p" "$E2E_DIR/trace1.txt" | tr -d '"\r ')
[ "$value" = "$in_file" ] || e2e_fail "sample $sample reads $value, the file holds $in_file"

# The band shows the reading and the marker's colour is 40 pixels above the pointer; both go when it leaves.
shows_reading() {
    e2e_shot "$MAIN" "$E2E_DIR/over.png"
    [ "$(convert "$E2E_DIR/over.png" -format "%[pixel:p{$((PX - GX)),$((PY - GY - 40))}]" info:)" = "srgb(255,200,40)" ] &&
        [ "$(band_changed "$E2E_DIR/over.png")" -gt 50 ]
}
e2e_wait "$E2E_TIMEOUT" "the marker and the reading on the screen" shows_reading
e2e_at "$MAIN" 0.9 0.6
xdotool mousemove "$PX" "$PY"
reading_gone() {
    e2e_shot "$MAIN" "$E2E_DIR/after.png"
    [ "$(band_changed "$E2E_DIR/after.png")" -eq 0 ] && [ "$(e2e_changed "$E2E_DIR/before.png" "$E2E_DIR/after.png" 0.1 0.01 0.7 0.7)" -eq 0 ]
}
e2e_wait "$E2E_TIMEOUT" "the reading and the marker to go" reading_gone

e2e_on_page Meas "Measurement Control" meas_blocksize 65536
e2e_go_single

# The picture's middle row (0 V), 70 % of the window's width from 10 %: trace_in_row NAME pictures the
# window and sets GREEN to the row's pixels that are the trace's and RUNS to the runs they make.
e2e_geometry "$MAIN"
width=$(e2e_int "$GW * 0.7 - 4")
row="${width}x1+$(e2e_int "$GW * 0.1 + 2")+$(e2e_int "$GH * 0.36")"
trace_in_row() {
    e2e_shot "$MAIN" "$E2E_DIR/$1.png"
    read -r GREEN RUNS < <(convert "$E2E_DIR/$1.png" -crop "$row" +repage txt:- | awk -F'[(),]+' 'NR > 1 {
        g = ($4 > 200 && $3 < 160); n += g; runs += g && !prev; prev = g } END { print n + 0, runs + 0 }')
}
solid_band() { trace_in_row "$1" && [ "$GREEN" -gt $((width * 9 / 10)) ]; }
solid_band whole || e2e_fail "the whole block is not a solid band: $GREEN of $width pixels are the trace's"

# 22 notches closer: 0.8^22 of 65536 samples, some 11 periods across (two crossings each).
e2e_at "$MAIN" 0.45 0.36
xdotool mousemove "$PX" "$PY" click --repeat 22 --delay 20 4
periods_apart() { trace_in_row zoomed && [ "$GREEN" -lt $((width / 4)) ] && [ "$RUNS" -ge 8 ]; }
e2e_wait "$E2E_TIMEOUT" "separate periods of the sine" periods_apart
xdotool click --repeat 2 1
e2e_wait "$E2E_TIMEOUT" "the whole block after a double click" solid_band again
