#!/usr/bin/env bash
# Line and branch coverage of the library (merge/, objectinfo/ and the top-level sources) by
# the test suites: builds with gcc's --coverage into build-coverage (KOLV_BUILD_DIR to
# change), runs every suite, and prints gcovr's report of each file with its uncovered lines,
# then the totals. Branches that exist only for exceptions the compiler adds are not counted.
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
CXXFLAGS="--coverage -O0" LDFLAGS="--coverage" KOLV_BUILD_DIR="$build_dir" \
  KOLV_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug" ./build.sh test

filters=(--filter 'merge/' --filter 'objectinfo/' --filter '[^/]*\.cpp$')
gcovr --root . --object-directory "$build_dir" "${filters[@]}" \
  --exclude-throw-branches --txt
gcovr --root . --object-directory "$build_dir" "${filters[@]}" \
  --exclude-throw-branches --txt --branches --print-summary
