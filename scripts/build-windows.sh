#!/usr/bin/env bash
# Builds the Windows program, build-windows/zelqrotum.exe, and its unit tests with mingw-w64.
# Debian ships no Windows build of libcurl, pugixml or GoogleTest, so they are built here
# from Debian's own sources (libcurl and pugixml from their source packages, in the versions
# the Linux build uses; GoogleTest from /usr/src/googletest) and kept in the build folder's
# "deps" between runs. BUILD_DIR and BUILD_TYPE choose another build (default Release).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/${BUILD_DIR:-build-windows}
build_type=${BUILD_TYPE:-Release}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
deps=$build/deps
prefix=$deps/prefix
jobs=${JOBS:-6}

scripts/install-deps.sh windows
mkdir -p "$deps"

# A private apt state whose only list is a deb-src copy of the machine's Debian sources,
# so that `apt-get source` works without touching the machine's own apt configuration.
apt_state=$deps/apt
apt_options=(
  -o Dir::State="$apt_state/state" -o Dir::State::Lists="$apt_state/lists"
  -o Dir::Cache="$apt_state/cache" -o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts="$apt_state/sources.list.d" -o APT::Sandbox::User=root
  -o DPkg::Lock::Timeout=600
)
debian_sources() {
  mkdir -p "$apt_state"/{state,lists/partial,cache/archives/partial,sources.list.d}
  local list=$apt_state/sources.list.d/debian-src.sources
  : >"$list"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -q 'debian' "$file" &&
      sed 's/^Types:.*/Types: deb-src/' "$file" >>"$list" && echo >>"$list"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list \
      >"$apt_state/sources.list.d/debian-src.list"
  fi
  apt-get "${apt_options[@]}" update -qq
}

# Unpacks Debian's source package $1 at the version of the installed package $2 into
# $deps/$1-src, once.
source_package() {
  local name=$1 binary=$2 version
  [ -d "$deps/$name-src" ] && return 0
  [ -d "$apt_state/lists" ] || debian_sources
  version=$(dpkg-query -W -f='${source:Version}' "$binary")
  rm -rf "$deps/unpack" && mkdir -p "$deps/unpack"
  (cd "$deps/unpack" && apt-get "${apt_options[@]}" source -qq "$name=$version" >/dev/null)
  mv "$(find "$deps/unpack" -mindepth 1 -maxdepth 1 -type d -name "$name-*")" "$deps/$name-src"
  rm -rf "$deps/unpack"
}

# Configures, builds and installs the CMake project $2 into the prefix, once ($1 names the
# stamp), with the options that follow.
cmake_dependency() {
  local stamp=$deps/$1.built work=$deps/$1-build log=$deps/$1.log source=$2
  shift 2
  [ -f "$stamp" ] && return 0
  # Their own warnings are not ours to fix: kept in the log, shown only when the build fails.
  if ! { cmake -S "$source" -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
    cmake --build "$work" -j"$jobs" --target install; } >"$log" 2>&1; then
    tail -50 "$log" >&2
    return 1
  fi
  touch "$stamp"
}

# libcurl on Schannel, as the curl that Windows ships: static, HTTP only, no other library.
source_package curl libcurl4-openssl-dev
cmake_dependency curl "$deps/curl-src" \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF \
  -DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DENABLE_MANUAL=OFF \
  -DBUILD_TESTING=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none

source_package pugixml libpugixml-dev
cmake_dependency pugixml "$deps/pugixml-src" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF

cmake_dependency googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF

# A mingw toolchain re-roots CMAKE_PREFIX_PATH into the mingw root, so each package's
# folder is named itself. -O2 as the Linux build: GCC 12's -O3 warns falsely of
# overlapping copies inside std::string (GCC bug 105329).
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE="$build_type" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DZELQROTUM_WERROR=ON -DZELQROTUM_WITH_GTK=OFF \
  -DCURL_DIR="$prefix/lib/cmake/CURL" -Dpugixml_DIR="$prefix/lib/cmake/pugixml" \
  -DGTest_DIR="$prefix/lib/cmake/GTest" -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$jobs"
