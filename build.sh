#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks (.ci/deps.sh), configures, builds, and then:
#   ./build.sh demo [args]   builds the demo host alone, quietly, and runs it on the bundled
#                            sample home: standard output is its report
#   ./build.sh test [args]   runs every test suite (args go to ctest)
#   ./build.sh build [TARGET...]   only builds: everything, or the targets named
# KOLV_PRESET names the CMake preset (CMakePresets.json; default: default, which builds in
# ./build), KOLV_BUILD_DIR another build folder, KOLV_CMAKE_ARGS extra configure arguments.
set -euo pipefail
cd "$(dirname "$0")"

preset=${KOLV_PRESET:-default}

# configure_and_build [TARGET...]: every target when none is named.
configure_and_build() {
  local folder=() targets=()
  [ -z "${KOLV_BUILD_DIR:-}" ] || folder=(-B "$KOLV_BUILD_DIR")
  (($# == 0)) || targets=(--target "$@")
  # shellcheck disable=SC2086 # KOLV_CMAKE_ARGS is a list of arguments
  cmake --preset "$preset" "${folder[@]}" ${KOLV_CMAKE_ARGS:-} >/dev/null
  cmake --build "$(build_dir)" --parallel "${targets[@]}"
}

# The demo's build, with its lines in a log: one line of progress on standard error, and the
# log there too when the build fails, so that standard output carries the report alone.
build_demo_quietly() {
  local log
  log=$(mktemp)
  echo "Building xmplant-demo in $(build_dir)/ ..." >&2
  if ! { .ci/deps.sh build && configure_and_build xmplant-demo; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# The preset's build folder, or KOLV_BUILD_DIR.
build_dir() {
  if [ -n "${KOLV_BUILD_DIR:-}" ]; then
    echo "$KOLV_BUILD_DIR"
  elif [ "$preset" = default ]; then
    echo build
  else
    echo "build-$preset"
  fi
}

run_tests() {
  if [ -n "${KOLV_BUILD_DIR:-}" ]; then
    ctest --test-dir "$KOLV_BUILD_DIR" --output-on-failure --parallel "$(nproc)" "$@"
  else
    ctest --preset "$preset" --parallel "$(nproc)" "$@"
  fi
}

command=${1:-demo}
[ $# -gt 0 ] && shift
case "$command" in
  demo)
    build_demo_quietly
    exec "$(build_dir)/bin/xmplant-demo" "$@"
    ;;
  test)
    .ci/deps.sh build test
    configure_and_build
    run_tests "$@"
    ;;
  build)
    .ci/deps.sh build
    configure_and_build "$@"
    ;;
  *)
    echo "usage: ./build.sh demo|test|build [TARGET...]" >&2
    exit 2
    ;;
esac
