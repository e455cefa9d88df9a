#!/bin/sh
# Makes the Debian packages of a build folder with CPack, into a folder of their own, and
# checks each with lintian: no error allowed (warnings are shown).
# Usage: debian_packages.sh BUILD_DIR
set -eu
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
ls "$out"/*.deb >/dev/null
status=0
lintian --fail-on error --tag-display-limit 0 "$out"/*.deb >"$out/lintian.log" 2>&1 || status=$?
grep -v 'root privileges' "$out/lintian.log" || true  # lintian's note when run as root
exit $status
