#!/usr/bin/env bash
# Installs what the build, the tests and the benchmark need, from Debian's packages.
set -euo pipefail
packages=(
  build-essential cmake pkg-config clang-format
  libcurl4-openssl-dev libpugixml-dev libssl-dev libgtk-3-dev
  googletest libgtest-dev
  python3 openssl unzip util-linux time curl
  xvfb xdotool
  clang-16 libclang-rt-16-dev llvm-16
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
