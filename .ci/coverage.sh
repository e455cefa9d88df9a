#!/usr/bin/env bash
# Line and branch coverage of the library (merge/, objectinfo/ and the top-level sources) by
# the test suites: builds with the coverage preset (gcc's --coverage) into build-coverage
# (KOLV_BUILD_DIR to change), runs every suite, and prints gcovr's report of each file with
# its uncovered lines, then the totals. Branches that exist only for exceptions the compiler
# adds are not counted. Counters are updated atomically: one suite calls the library from
# eight threads.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/deps.sh coverage

# The coverage preset (its flags hold in an existing build folder too); KOLV_BUILD_DIR
# names another folder.
build_dir=${KOLV_BUILD_DIR:-build-coverage}
find "$build_dir" -name '*.gcda' -delete 2>/dev/null || true
KOLV_PRESET=coverage ./build.sh test

filters=(--filter 'merge/' --filter 'objectinfo/' --filter '[^/]*\.cpp$'
         --exclude-directories '.*/CMakeFiles/[0-9.]+/.*')
gcovr --root . --object-directory "$build_dir" "${filters[@]}" \
  --exclude-throw-branches --txt
gcovr --root . --object-directory "$build_dir" "${filters[@]}" \
  --exclude-throw-branches --exclude-unreachable-branches --txt --branches --print-summary
