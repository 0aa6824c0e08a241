#!/usr/bin/env bash
# Keys and the window manager's close on the real panel: Alt and the underlined letter open a page,
# Tab walks a page's grid, Enter is OK, Esc and closing a page are Cancel (nothing stored, no driver
# call, the main window back), and closing the main window is Exit: the session's close, then the
# end of the program.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_require python3  # e2e_close sends the window manager's close request through Xlib
e2e_init "${1:-}"

no_setting_since() { ! e2e_trace_since_has "$1" '^ost7720_(set|close|init)'; }  # N: none after the first N calls

e2e_start_panel
e2e_wait_main

# The block size through the keyboard: the page opens on the checked "Meas " option; Tab stops once
# in each option group (Single Block, Block, Auto: the checked ones) and then in the span and block
# size boxes of the next column. Enter stores 2048; Esc and the window's close drop 4096 and 512.
for leave in Return Escape close; do
    case $leave in Return) size=2048 ;; Escape) size=4096 ;; close) size=512 ;; esac
    if [ "$leave" = Return ]; then e2e_key "$MAIN" alt+m; else main_button Meas; fi  # Alt+M: the Meas button
    e2e_wait_page "Measurement Control"
    if [ "$leave" = close ]; then
        e2e_key "$PAGE" Tab Tab Tab Tab ctrl+a && xdotool type -- "$size" && e2e_close "$PAGE"
    else
        e2e_key "$PAGE" Tab Tab Tab Tab ctrl+a && xdotool type -- "$size" && xdotool key "$leave"
    fi
    e2e_back_to_main "Measurement Control"
    e2e_note "Meas: $size typed into the block size, then $leave"
done

# Every other page, changed and then closed: no driver call, and the main window takes its place.
for visit in "Display|Display Controls|disp_channel 1 3 && disp_file 1 dropped.txt" "Input|Input Setup|grid_field 2 5" \
    "Source|Source Setup|grid_field 4 300" "VXI|VXI setup|e2e_click \$PAGE 0.15 0.225 8 0"; do
    IFS='|' read -r button title change <<<"$visit"
    main_button "$button"
    e2e_wait_page "$title"
    before=$(e2e_trace_lines)
    eval "$change"
    e2e_close "$PAGE"
    e2e_back_to_main "$title"
    no_setting_since "$before" || e2e_fail "closing \"$title\" sent: $(e2e_trace_since "$before" | grep -E '^ost7720_(set|close|init)')"
    e2e_note "$button: closing \"$title\" stored nothing and brought the main window back"
done

# Go measures what was stored: 2048 points, and no file for trace 2 (dropped with its channel).
before=$(e2e_trace_lines)
main_button Go
e2e_wait "$E2E_TIMEOUT" "the single block to end" e2e_trace_since_has "$before" "$E2E_RESET"
e2e_trace_since_has "$before" '^ost7720_setBlocksize\([0-9]+, [0-9]+, 2048\)' ||
    e2e_fail "Go did not set the block size stored with Enter: $(e2e_trace_since "$before" | grep -m1 setBlocksize)"
[ ! -e "$E2E_DIR/dropped.txt" ] || e2e_fail "the Display page's close stored trace 2's file"

# The VXI page's close left both modules in use: its OK opens the session over both again.
main_button VXI
e2e_wait_page "VXI setup"
before=$(e2e_trace_lines)
page_ok
e2e_back_to_main "VXI setup"
e2e_trace_since_has "$before" '^ost7720_init\("VXI0::(16,8|8,16)::INSTR"' ||
    e2e_fail "the VXI page's close changed the modules in use: $(e2e_trace_since "$before" | grep '^ost7720_init(')"

# Closing the main window is Exit: the session's close is the last call and the status is 0.
e2e_close "$MAIN"
e2e_wait_exit
[ "$PANEL_STATUS" -eq 0 ] || e2e_fail "the panel ended with status $PANEL_STATUS after its window was closed"
[[ $(tail -n 1 "$TRACE") =~ ^ost7720_close\([0-9]+\)\ -\>\ 0$ ]] ||
    e2e_fail "the last call after closing the main window is not the session's close: $(tail -n 1 "$TRACE")"
e2e_note "closing the main window closed the session and ended the panel with status 0"
