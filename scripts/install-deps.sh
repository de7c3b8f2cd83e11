#!/usr/bin/env bash
# Installs what the build, the tests and the benchmark need, from Debian's packages; with the
# argument "windows", what the Windows build and its tests under Wine need instead: the
# mingw-w64 cross compiler, Wine, the tools that unpack Debian source packages, GoogleTest's
# source, and what the end-to-end tests use there (the boxes' screenshots come from
# ImageMagick's import).
set -euo pipefail
if [ "${1:-}" = windows ]; then
  packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools
    wine64 wine libgnutls30
    cmake dpkg-dev xz-utils googletest
    python3 openssl util-linux xvfb xdotool imagemagick
  )
else
  packages=(
    build-essential cmake pkg-config clang-format
    libcurl4-openssl-dev libpugixml-dev libssl-dev libgtk-3-dev
    googletest libgtest-dev
    python3 openssl unzip util-linux time curl
    xvfb xdotool
    clang-16 libclang-rt-16-dev llvm-16
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Other installs may hold dpkg's lock for a while.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"
