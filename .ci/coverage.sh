#!/usr/bin/env bash
# Line and branch coverage of the library (merge/, objectinfo/ and the top-level sources) by
# the test suites: builds with gcc's --coverage into build-coverage (KOLV_BUILD_DIR to
# change), runs every suite, and prints gcovr's report of each file with its uncovered lines,
# then the totals. Branches that exist only for exceptions the compiler adds are not counted.
# Counters are updated atomically: one suite calls the library from eight threads.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v gcovr >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq gcovr >/dev/null
fi

build_dir=${KOLV_BUILD_DIR:-build-coverage}
find "$build_dir" -name '*.gcda' -delete 2>/dev/null || true
# Configured here, so that the flags hold even in an existing build directory.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="--coverage -fprofile-update=atomic -O0" \
  -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage >/dev/null
KOLV_BUILD_DIR="$build_dir" ./build.sh test

filters=(--filter 'merge/' --filter 'objectinfo/' --filter '[^/]*\.cpp$'
         --exclude-directories '.*/CMakeFiles/[0-9.]+/.*')
gcovr --root . --object-directory "$build_dir" "${filters[@]}" \
  --exclude-throw-branches --txt
gcovr --root . --object-directory "$build_dir" "${filters[@]}" \
  --exclude-throw-branches --exclude-unreachable-branches --txt --branches --print-summary
