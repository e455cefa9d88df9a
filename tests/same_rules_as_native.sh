#!/bin/sh
# The Windows build's xmplant-rules, run under Wine on the sample home, prints what the build
# machine's own xmplant-rules prints there: line ends aside, and with the paths it composes
# written with the Windows separator (a backslash, doubled inside quoted texts). The native
# output holds no backslash, so turning the Windows output's into "/" can hide no difference.
#   same_rules_as_native.sh WINE WINDOWS_PROGRAM NATIVE_PROGRAM SOURCE_DIR
set -eu
wine=$1 windows=$2 native=$3 source_dir=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The home named relative to the source folder reads the same on both systems.
cd "$source_dir"
env -u QABInstallPath XMpLantHomeOVERRIDE=examples "$native" >"$scratch/native"
env -u QABInstallPath XMpLantHomeOVERRIDE=examples "$wine" "$windows" >"$scratch/windows.raw"
# Between double quotes (every second field) a backslash is written doubled.
tr -d '\r' <"$scratch/windows.raw" |
  awk -F'"' -v OFS='"' '{
    for (i = 1; i <= NF; ++i) gsub(i % 2 ? "\\\\" : "\\\\\\\\", "/", $i)
    print
  }' >"$scratch/windows"
if grep -q '\\' "$scratch/native"; then
  echo "the native output holds a backslash, which the comparison would not see" >&2
  exit 1
fi
grep -qx 'S3DType rules (3)' "$scratch/native" || {
  echo "the native output lists no rules of the sample home" >&2
  exit 1
}
diff -u "$scratch/native" "$scratch/windows" || {
  echo "xmplant-rules prints otherwise on Windows than natively" >&2
  exit 1
}
echo "xmplant-rules prints the same on Windows as natively ($(wc -l <"$scratch/native") lines)"
