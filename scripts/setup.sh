# Shared by run.sh and test.sh: installs the Debian packages rotordesk needs
# and builds it incrementally in build/.  Source it; it defines
# rotordesk_setup and leaves ROOT and BUILD set.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ROTORDESK_BUILD_DIR:-$ROOT/build}"

# Build tools, Qt 6 with UiTools (whose CMake files ask for the OpenGL
# development files), Linguist and its own Chinese texts, hidapi, GoogleTest,
# SQLite (the configuration history), a Simplified Chinese font for the
# Chinese panels, and Xvfb for screens
# without a display.  For the package: rsvg-convert renders the icon, and
# desktop-file-validate checks the desktop entry; CPack's dependency
# scan (dpkg-shlibdeps) needs the file utility.  For the end-to-end test:
# xdotool sends real input events, the accessibility bus (AT-SPI, read from
# Python) tells where each control is, ImageMagick takes and compares
# screenshots.  For the fuzz targets: clang with its libFuzzer runtime,
# and llvm-profdata and llvm-cov to measure what they reach
# (fuzz/coverage.sh).
ROTORDESK_PACKAGES=(
  build-essential cmake pkg-config dpkg-dev
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libqt6opengl6-dev
  qt6-translations-l10n
  libhidapi-dev libgtest-dev libsqlite3-dev
  fonts-noto-cjk
  xvfb xauth
  librsvg2-bin desktop-file-utils file
  xdotool imagemagick dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  libxtst-dev
  clang clang-14 libclang-rt-14-dev llvm-14
)

rotordesk_missing_packages() {
  local package
  for package in "${ROTORDESK_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      echo "$package"
    fi
  done
}

rotordesk_install_packages() {
  local missing
  missing=($(rotordesk_missing_packages))
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "rotordesk: these Debian packages are missing and apt-get is not available:" >&2
    echo "  ${missing[*]}" >&2
    return 1
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "rotordesk: these Debian packages are missing:" >&2
      echo "  ${missing[*]}" >&2
      echo "Installing them needs root: run this script as root, or install sudo." >&2
      return 1
    fi
  fi
  echo "rotordesk: installing ${missing[*]}"
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" || return 1
}

# Parallel jobs for building and testing: ROTORDESK_JOBS when set (several
# builds sharing one machine), otherwise one per processor.
rotordesk_jobs() {
  echo "${ROTORDESK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

rotordesk_build() {
  local jobs
  jobs="$(rotordesk_jobs)"
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || return 1
  fi
  cmake --build "$BUILD" -j "$jobs" || return 1
}

rotordesk_setup() {
  rotordesk_install_packages || return 1
  rotordesk_build "$@" || return 1
}
