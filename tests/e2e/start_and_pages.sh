#!/usr/bin/env bash
# The main window centred at two thirds of the screen; each page takes exactly its place and gives it back.
# Enter is OK; Esc, Cancel and the window manager's close drop what was typed; closing the main window is Exit.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_require python3  # e2e_close sends the window manager's close request through Xlib
e2e_init "${1:-}"
e2e_start_main

# Two thirds of the screen, centred, within a pixel for the rounding of twips to pixels.
e2e_geometry "$MAIN"
main_geometry="$GX $GY $GW $GH"
awk -v x="$GX" -v y="$GY" -v w="$GW" -v h="$GH" -v sw="$E2E_SCREEN_W" -v sh="$E2E_SCREEN_H" 'BEGIN {
    exit (x - sw / 6)^2 > 1 || (y - sh / 6)^2 > 1 || (w - sw * 2 / 3)^2 > 1 || (h - sh * 2 / 3)^2 > 1 }' ||
    e2e_fail "the main window is at $main_geometry, not two thirds of the screen centred"

# in_place WID WHAT: the window exactly where the main window was.
in_place() {
    e2e_geometry "$1"
    [ "$GX $GY $GW $GH" = "$main_geometry" ] || e2e_fail "$2 is at $GX $GY $GW $GH, not in the main window's place"
}
open() { # BUTTON TITLE
    if [ "$1" = alt+m ]; then e2e_key "$MAIN" alt+m; else main_button "$1"; fi
    e2e_wait_page "$2" && in_place "$PAGE" "\"$2\""
}
back() { e2e_back_to_main "$1" && in_place "$MAIN" "the main window after \"$1\""; }  # TITLE

# Every page changed and left, with no driver call: the block size typed on the Measurement page (opened
# with Alt+M) is stored by Enter only; Esc, Cancel and the window's close drop what was typed.
meas="Measurement Control|meas_blocksize"
for visit in "alt+m|$meas 2048|xdotool key Return" "Meas|$meas 4096|xdotool key Escape" \
    "Meas|$meas 512|e2e_close \$PAGE" "Meas|$meas 8192|page_cancel" \
    "Display|Display Controls|disp_channel 1 3 && disp_file 1 dropped.txt|page_cancel" \
    "Input|Input Setup|grid_field 2 5|e2e_close \$PAGE" "Source|Source Setup|grid_field 4 300|e2e_close \$PAGE" \
    "VXI|VXI setup|e2e_click \$PAGE 0.15 0.225 8 0|e2e_close \$PAGE"; do
    IFS='|' read -r button title change leave <<<"$visit"
    open "$button" "$title"
    before=$(e2e_trace_lines)
    eval "$change && $leave"
    back "$title"
    ! e2e_trace_since_has "$before" '^ost7720_(set|close|init)' ||
        e2e_fail "leaving \"$title\" sent: $(e2e_trace_since "$before" | grep -E '^ost7720_(set|close|init)')"
done

# Go measures what was stored: 2048 points, and no file for trace 2 (dropped with its channel).
e2e_go_single
e2e_trace_since_has "$BEFORE" '^ost7720_setBlocksize\([0-9]+, [0-9]+, 2048\)' ||
    e2e_fail "Go did not set the block size stored with Enter: $(e2e_trace_since "$BEFORE" | grep -m1 setBlocksize)"
[ ! -e "$E2E_DIR/dropped.txt" ] || e2e_fail "the Display page's Cancel stored trace 2's file"

# Both modules unticked (the VXI page's close kept them): no session, each failure to make the channel
# groups reported (Return is Yes), and Go shows one message and starts no run: no driver call follows.
open VXI "VXI setup"
vxi_rows() { e2e_click "$PAGE" 0.15 0.225 8 0 && e2e_click "$PAGE" 0.15 0.275 8 0 && page_ok; }
vxi_rows
report_or_main() { e2e_windows_are 0 "VXI setup" || e2e_dialog_shown "$MAIN"; }
while e2e_wait "$E2E_TIMEOUT" "a report or the main window" report_or_main && e2e_dialog_shown "$MAIN"; do
    e2e_key "$DIALOG" Return && e2e_dialog_gone
done
back "VXI setup"
before=$(e2e_trace_lines)
main_button Go
e2e_wait_dialog "$MAIN"
e2e_quiet 1 "after Go without a module" "$before"
e2e_windows_are 2 "$APP_TITLE" || e2e_fail "not one message box"
e2e_key "$DIALOG" Return
e2e_dialog_gone

# Closing the main window is Exit (both modules ticked again first).
open VXI "VXI setup"
vxi_rows
back "VXI setup"
e2e_close "$MAIN"
e2e_exit_clean "closing the main window"
