#!/usr/bin/env bash
# The 64-bit Windows build (CMake preset windows): cross-compiled with MinGW-w64 against a
# Xerces-C++ cross-built from Debian's source package with XMLCh wchar_t, as a Windows host's
# may have it (once per build directory, cmake/KOLVXerces.cmake), its exports and imports
# checked, and its test suites run under Wine in a fresh Wine prefix whose drive D: is a
# temporary directory. KOLV_WINDOWS_BUILD_DIR
# (default: build-windows) names the build directory; the Xerces-C++ build is kept there for the
# next run. The native xmplant-rules of the ci-tests preset's build (build-ci-tests), which a
# test compares the Windows one with, is built first if it is not there. KOLV_CMAKE_ARGS adds
# configure arguments, as for ./build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/deps.sh windows xerces-source build

# The native xmplant-rules, which the Windows one is compared with: CI's own test build, reused
# (a developer's build/ is left alone).
cmake --preset ci-tests >/dev/null
cmake --build --preset ci-tests --target xmplant-rules
native_rules=$PWD/build-ci-tests/bin/xmplant-rules

build_dir=${KOLV_WINDOWS_BUILD_DIR:-build-windows}
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix"
# No fixme noise in test output, and no offer to install Mono or Gecko into the new prefix.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# One server for the whole run: each test program then starts in a fraction of a second.
mkdir "$WINEPREFIX"
wineserver -p
wine wineboot --init >/dev/null 2>&1
# The merge-switch tests work on D:\ paths; D: is theirs to fill.
mkdir "$scratch/drive-d"
ln -sfn "$scratch/drive-d" "$WINEPREFIX/dosdevices/d:"
export KOLV_SCRATCH_DRIVE=D:

# shellcheck disable=SC2086 # KOLV_CMAKE_ARGS is a list of arguments
cmake --preset windows -B "$build_dir" -DKOLV_NATIVE_XMPLANT_RULES="$native_rules" \
  ${KOLV_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel

# The library exports its two free functions by name. Its entry point is the runtime's DLL
# startup, which sets up the runtime for the DLL and then calls DllMain; that DllMain is ours
# when the DLL imports DisableThreadLibraryCalls (the runtime's default DllMain does nothing).
# The reader's class is exported, and Xerces-C++ is linked as the DLL of its own build.
headers=$(x86_64-w64-mingw32-objdump -p "$build_dir/bin/KOLVXMpLantUtils.dll")
for name in KOLVXMpLantUtilsModule KOLVAdvMergeInitialize DisableThreadLibraryCalls \
            KOLVAdvMergeReader4Load; do
  grep -Eq "[] ](_Z[A-Z0-9]+)?$name" <<<"$headers" || { echo "KOLVXMpLantUtils.dll: no $name" >&2; exit 1; }
done
grep -q 'DLL Name: libxerces-c.dll' <<<"$headers" ||
  { echo "KOLVXMpLantUtils.dll does not import libxerces-c.dll" >&2; exit 1; }

# Under a heavy load Wine now and then fails to start a test program at all (it ends at once
# with no output, not even GoogleTest's); such a test runs once more, and a test that fails
# on its own account fails twice and fails the step.
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --repeat until-pass:2
