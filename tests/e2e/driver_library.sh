#!/usr/bin/env bash
# The simulator loaded as a driver library (OST7720_DRIVER) makes the same calls as the built-in one
# through start-up, a single block and Exit; OST7720_TRACE and OST7720_SIM_TRACE write the same lines.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
library=${K7720_SIM_LIBRARY:-}
[ -f "$library" ] || e2e_fail "no simulator library in K7720_SIM_LIBRARY (got '$library')"

# run NAME LOADED [NAME=VALUE...]: start-up, a single block, Exit; LOADED: whether the library is mapped
# into the panel. The calls, but for the polls that found no block yet (timing), go to $E2E_DIR/NAME.
run() {
    local name=$1 loaded=$2 mapped=no
    shift 2
    e2e_start_main "$@"
    if grep -qF "$library" "/proc/$PANEL_PID/maps"; then mapped=yes; fi
    [ "$mapped" = "$loaded" ] || e2e_fail "$name: the simulator library mapped: $mapped, expected $loaded"
    e2e_go_single
    e2e_reads_reach 1 1 || e2e_fail "$name: the run ended without reading a block"
    e2e_exit_clean
    grep -vE '^ost7720_blockAvailable\(.*\) -> 0 => 0$' "$TRACE" >"$E2E_DIR/$name"
}

trace=$E2E_DIR/calls.txt
run built_in_sim_trace no OST7720_TRACE=
run library_trace yes OST7720_SIM_TRACE= OST7720_TRACE="$trace" OST7720_DRIVER="$library"
run library_sim_trace yes OST7720_TRACE= OST7720_DRIVER="$library"
run built_in_trace no OST7720_SIM_TRACE= OST7720_TRACE="$trace"
for name in library_trace library_sim_trace built_in_trace; do
    diff "$E2E_DIR/built_in_sim_trace" "$E2E_DIR/$name" >&2 || e2e_fail "the calls of $name differ from built_in_sim_trace"
done
