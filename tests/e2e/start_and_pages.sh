#!/usr/bin/env bash
# Start-up, the pages, keys and the window manager's close, as a user sees them: the main window
# centred at two thirds of the screen after discovery and one session over both modules; each page
# takes exactly its place and gives it back. Alt and the underlined letter open a page, Tab walks a
# page's grid, Enter is OK, Esc, Cancel and closing a page drop what was typed (no driver call),
# the VXI page's OK reopens the session, and closing the main window is Exit: the session's close,
# then the end of the program with status 0.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_require python3  # e2e_close sends the window manager's close request through Xlib
e2e_init "${1:-}"
e2e_start_panel
e2e_wait_main

# Two thirds of the screen, centred, within a pixel for the rounding of twips to pixels.
e2e_geometry "$MAIN"
main_geometry="$GX $GY $GW $GH"
for check in "left $GX $E2E_SCREEN_W/6" "top $GY $E2E_SCREEN_H/6" "width $GW $E2E_SCREEN_W*2/3" \
    "height $GH $E2E_SCREEN_H*2/3"; do
    read -r what got want <<<"$check"
    awk "BEGIN { d = $got - $want; exit !(d <= 1 && d >= -1) }" ||
        e2e_fail "main window $what is $got, expected $want (within a pixel)"
done
e2e_note "main window at $main_geometry"

# Discovery of the two default modules, then one session over both and its four channel groups.
[ "$(e2e_trace_count '^ost7720_find\(.*-> 0 => \[2\], 2, "VXI0"$')" -eq 1 ] ||
    e2e_fail "discovery did not find the two modules: $(grep -m1 '^ost7720_find' "$TRACE")"
e2e_trace_has '^ost7720_init\("VXI0::(16,8|8,16)::INSTR", 1, 1\) -> 0' ||
    e2e_fail "no session over both modules: $(grep '^ost7720_init(' "$TRACE")"
[ "$(e2e_trace_count '^ost7720_createChannelGroup\(.* -> 0 ')" -eq 4 ] || e2e_fail "not four channel groups"

# open BUTTON TITLE: the page in exactly the main window's place.
open() {
    if [ "$1" = alt+m ]; then e2e_key "$MAIN" alt+m; else main_button "$1"; fi
    e2e_wait_page "$2"
    e2e_geometry "$PAGE"
    [ "$GX $GY $GW $GH" = "$main_geometry" ] || e2e_fail "\"$2\" is at $GX $GY $GW $GH, not in the main window's place"
}
# back TITLE: the main window back in its place.
back() {
    e2e_back_to_main "$1"
    e2e_geometry "$MAIN"
    [ "$GX $GY $GW $GH" = "$main_geometry" ] || e2e_fail "the main window came back at $GX $GY $GW $GH"
}

# The block size through the keyboard: the page opens on the checked "Meas " option; Tab stops once
# in each option group (Single Block, Block, Auto: the checked ones) and then in the span and block
# size boxes of the next column. Enter stores 2048; Esc, the window's close and Cancel drop the rest.
for leave in Return Escape close cancel; do
    case $leave in Return) size=2048 ;; Escape) size=4096 ;; close) size=512 ;; cancel) size=8192 ;; esac
    open "$([ "$leave" = Return ] && echo alt+m || echo Meas)" "Measurement Control"  # Alt+M: the Meas button
    e2e_key "$PAGE" Tab Tab Tab Tab ctrl+a && xdotool type -- "$size"
    case $leave in close) e2e_close "$PAGE" ;; cancel) page_cancel ;; *) xdotool key "$leave" ;; esac
    back "Measurement Control"
    e2e_note "Meas: $size typed into the block size, then $leave"
done

# Every other page, changed and then closed (the Display page left with Cancel): no driver call.
for visit in "Display|Display Controls|disp_channel 1 3 && disp_file 1 dropped.txt|page_cancel" \
    "Input|Input Setup|grid_field 2 5|e2e_close \$PAGE" "Source|Source Setup|grid_field 4 300|e2e_close \$PAGE" \
    "VXI|VXI setup|e2e_click \$PAGE 0.15 0.225 8 0|e2e_close \$PAGE"; do
    IFS='|' read -r button title change leave <<<"$visit"
    open "$button" "$title"
    before=$(e2e_trace_lines)
    eval "$change"
    eval "$leave"
    back "$title"
    ! e2e_trace_since_has "$before" '^ost7720_(set|close|init)' ||
        e2e_fail "leaving \"$title\" sent: $(e2e_trace_since "$before" | grep -E '^ost7720_(set|close|init)')"
done

# Go measures what was stored: 2048 points, and no file for trace 2 (dropped with its channel).
e2e_go_single
e2e_trace_since_has "$BEFORE" '^ost7720_setBlocksize\([0-9]+, [0-9]+, 2048\)' ||
    e2e_fail "Go did not set the block size stored with Enter: $(e2e_trace_since "$BEFORE" | grep -m1 setBlocksize)"
[ ! -e "$E2E_DIR/dropped.txt" ] || e2e_fail "the Display page's Cancel stored trace 2's file"

# The VXI page's close left both modules in use: its OK closes the session and opens it over both again.
open VXI "VXI setup"
before=$(e2e_trace_lines)
page_ok
back "VXI setup"
e2e_trace_since_has "$before" '^ost7720_close\(3\) -> 0' || e2e_fail "VXI OK did not close the old session"
e2e_trace_since_has "$before" '^ost7720_init\("VXI0::(16,8|8,16)::INSTR".* -> 0 => [0-9]+$' ||
    e2e_fail "VXI OK did not reopen the session over both modules: $(e2e_trace_since "$before" | grep '^ost7720_init(')"

# Closing the main window is Exit.
e2e_close "$MAIN"
e2e_exit_clean "closing the main window"
e2e_note "closing the main window closed the session and ended the panel with status 0"
