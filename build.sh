#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, configures, builds, and then:
#   ./build.sh demo [args]   runs the demo host on the bundled sample home
#   ./build.sh test          runs every test suite
#   ./build.sh build         only builds
# KOLV_BUILD_DIR (default: build) and KOLV_CMAKE_ARGS (extra configure arguments) adjust it.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ ninja-build pkg-config libxerces-c-dev googletest libgtest-dev
          libbenchmark-dev nlohmann-json3-dev python3)

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

build_dir=${KOLV_BUILD_DIR:-build}

configure_and_build() {
  # shellcheck disable=SC2086 # KOLV_CMAKE_ARGS is a list of arguments
  cmake -S . -B "$build_dir" -G Ninja ${KOLV_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build_dir" --parallel
}

command=${1:-demo}
[ $# -gt 0 ] && shift
case "$command" in
  demo)
    install_missing
    configure_and_build
    exec "$build_dir/bin/xmplant-demo" "$@"
    ;;
  test)
    install_missing
    configure_and_build
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
    ;;
  build)
    install_missing
    configure_and_build
    ;;
  *)
    echo "usage: ./build.sh demo|test|build" >&2
    exit 2
    ;;
esac
