#!/usr/bin/env bash
# Builds the .deb from a built tree into a scratch folder and checks what a
# user installing it gets: the files, the udev rule's text, the desktop
# entry, the icons, the dependencies, and that the installed program finds
# its resource files under the package's prefix.
#   check_package.sh BUILD_DIR SCRATCH_DIR SOURCE_DIR
set -u
build="$1" scratch="$2" source="$3"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
if ! cpack -G DEB -B "$scratch" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack did not build the package" >&2
  exit 1
fi
debs=("$scratch"/rotordesk_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: expected one rotordesk_*.deb in $scratch, found: ${debs[*]}" >&2
  exit 1
fi
deb="${debs[0]}"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# ---- the files ------------------------------------------------------------
listing="$(dpkg-deb -c "$deb" | awk '{print $6}')"
expected=(
  ./usr/bin/rotordesk
  ./usr/bin/rotordesk-demo
  ./usr/share/rotordesk/uc.u
  ./usr/share/rotordesk/ue.u
  ./usr/share/applications/rotordesk.desktop
  ./usr/share/icons/hicolor/scalable/apps/rotordesk.svg
  ./usr/lib/udev/rules.d/70-rotordesk.rules
  ./usr/share/doc/rotordesk/copyright
)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/rotordesk.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done
for program in rotordesk rotordesk-demo; do
  dpkg-deb -c "$deb" | grep -E "^-rwxr-xr-x .* \./usr/bin/$program\$" >/dev/null ||
    fail "/usr/bin/$program is not an executable file for everyone"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root" || exit 1

# ---- the licence ----------------------------------------------------------
grep -qxF 'License: GPL-3.0-or-later' "$root/usr/share/doc/rotordesk/copyright" ||
  fail "the copyright file does not name GPL-3.0-or-later"

# ---- the udev rule -------------------------------------------------------
rule_lines="$(grep -v '^#' "$root/usr/lib/udev/rules.d/70-rotordesk.rules" | grep -v '^$')"
want_rule='SUBSYSTEM=="hidraw", ATTRS{idVendor}=="0483", ATTRS{idProduct}=="5750", TAG+="uaccess"'
[ "$rule_lines" = "$want_rule" ] || fail "udev rule is <$rule_lines>, expected <$want_rule>"

# ---- the desktop entry and its icon ---------------------------------------
desktop="$root/usr/share/applications/rotordesk.desktop"
[ "$(head -1 "$desktop")" = "[Desktop Entry]" ] || fail "desktop entry does not start with [Desktop Entry]"
for line in "Type=Application" "Exec=rotordesk" "Icon=rotordesk" "Terminal=false"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks the line $line"
done
exec_name="$(sed -n 's/^Exec=//p' "$desktop")"
[ -x "$root/usr/bin/${exec_name%% *}" ] || fail "desktop entry's Exec=$exec_name is not a program of the package"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
fi
for size in 16 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/rotordesk.png"
  # width and height are the big-endian words at bytes 16 and 20 of a PNG
  dims="$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}')"
  [ "$dims" = "${size}x${size}" ] || fail "icon $png is $dims, expected ${size}x${size}"
done
cmp -s "$source/rotordesk.svg" "$root/usr/share/icons/hicolor/scalable/apps/rotordesk.svg" ||
  fail "the scalable icon is not packaging/rotordesk.svg"

# ---- the control fields --------------------------------------------------
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
has_dependency() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$1"; }
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6uitools6 libhidapi-hidraw0 libsqlite3-0 fonts-noto-cjk; do
  has_dependency "$package" || fail "Depends lacks $package"
done
# Every library the programs link directly comes from a package named in
# Depends (so nothing is missing on a fresh machine).
for program in rotordesk rotordesk-demo; do
  binary="$root/usr/bin/$program"
  for library in $(readelf -d "$binary" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    path="$(ldd "$binary" | awk -v lib="$library" '$1 == lib {print $3}')"
    owner="$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1)"
    [ -n "$owner" ] || owner="$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1)"
    if [ -z "$owner" ]; then
      fail "$program links $library, which no installed package provides"
    elif ! has_dependency "$owner"; then
      fail "$program links $library from $owner, which Depends does not name"
    fi
  done
done
has_dependency libhidapi-libusb0 && fail "Depends names hidapi's libusb backend; the program uses hidraw"
# The test seam (rotordesk_uitest) and the Qt Test it types with are no
# part of the shipped programs.
has_dependency libqt6test6 && fail "Depends names libqt6test6; the shipped programs must not link Qt Test"
for program in rotordesk rotordesk-demo; do
  readelf -d "$root/usr/bin/$program" | grep -q 'Shared library: \[libQt6Test' &&
    fail "$program links Qt Test"
  nm -C "$build/$program" 2>/dev/null | grep -q ' UiTest' &&
    fail "$program holds functions of the test seam"
done
[ "$(dpkg-deb -f "$deb" Package)" = "rotordesk" ] || fail "Package is not rotordesk"
description="$(dpkg-deb -f "$deb" Description)"
grep -q "^configure and monitor a multirotor flight controller over USB" <<<"$description" ||
  fail "Description lacks its summary line: $description"
grep -q "udev rule" <<<"$description" || fail "Description does not mention the udev rule"
grep -q "&[a-z]*;" <<<"$description" && fail "Description carries markup entities: $description"
[ "$(wc -l <<<"$description")" -ge 5 ] || fail "Description has no long text: $description"

# ---- the installed program finds its resource files -----------------------
# Under the offscreen screen the program stays in its event loop once its
# panels are loaded (killed by timeout: 124) and ends at once with -1 (255)
# when they cannot be loaded.
run_installed() {
  env -i PATH=/usr/bin:/bin HOME="$scratch/home" ROTORDESK_CONFIG_DIR="$scratch/home" \
    QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/rotordesk-demo" >/dev/null 2>&1
  echo $?
}
mkdir -p "$scratch/home"
status="$(run_installed)"
[ "$status" = 124 ] || fail "the unpacked rotordesk-demo did not start with its resource files (exit status $status)"
mv "$root/usr/share/rotordesk" "$root/usr/share/rotordesk.away"
status="$(run_installed)"
[ "$status" = 255 ] || fail "without share/rotordesk the unpacked program should end with 255, got $status"
mv "$root/usr/share/rotordesk.away" "$root/usr/share/rotordesk"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
