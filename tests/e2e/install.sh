#!/usr/bin/env bash
# cmake --install gives the panel, a valid desktop entry and the icon; the installed panel, moved and
# needing nothing from the build folder, reads a block. cpack's .deb holds them and needs the Qt 6 run-time.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
build=${K7720_BUILD_DIR:-}
[ -f "$build/cmake_install.cmake" ] || e2e_fail "no build folder in K7720_BUILD_DIR (got '$build')"
e2e_require desktop-file-validate readelf ldd
files=(bin/k7720-panel share/applications/k7720-panel.desktop share/icons/hicolor/scalable/apps/k7720-panel.svg)

e2e_init "${1:-}"
cmake --install "$build" --prefix "$E2E_DIR/prefix" >"$E2E_DIR/install.log" 2>&1 || e2e_fail "cmake --install: $(cat "$E2E_DIR/install.log")"
mv "$E2E_DIR/prefix" "$E2E_DIR/usr"
PANEL=$E2E_DIR/usr/bin/k7720-panel
for f in "${files[@]}"; do [ -f "$E2E_DIR/usr/$f" ] || e2e_fail "not installed: $f"; done
desktop-file-validate "$E2E_DIR/usr/${files[1]}" || e2e_fail "the desktop entry is not valid"
! readelf -d "$PANEL" | grep -qF "$build" || e2e_fail "a run path into the build folder: $(readelf -d "$PANEL" | grep -i path)"
! ldd "$PANEL" | grep -qF "$build" || e2e_fail "libraries from the build folder: $(ldd "$PANEL")"

e2e_start_main
e2e_go_single
e2e_reads_reach 1 1 || e2e_fail "the installed panel read no block"
e2e_exit_clean

command -v dpkg-shlibdeps >/dev/null || e2e_skip "no dpkg-shlibdeps (Debian package dpkg-dev) for the .deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$E2E_DIR/deb" >"$E2E_DIR/cpack.log" 2>&1 ||
    e2e_fail "cpack: $(tail -n 5 "$E2E_DIR/cpack.log")"
deb=$(ls "$E2E_DIR"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6gui6 libqt6core6 libkissfft-float libc6; do
    grep -q "$p" <<<"$depends" || e2e_fail "the package does not depend on $p: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in "${files[@]}"; do grep -q "\./usr/$f\$" <<<"$contents" || e2e_fail "not in the package: /usr/$f"; done
e2e_note "$(basename "$deb") depends on: $depends"
