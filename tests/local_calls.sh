#!/bin/sh
# Checks that each shared library calls its own functions directly: no slot of its procedure
# linkage table names a function the library defines itself, so no other module can interpose
# on those calls and none pays the indirect jump.
# Usage: local_calls.sh path/to/library.so...
set -eu
defined=$(mktemp)
trap 'rm -f "$defined"' EXIT
status=0
for library in "$@"; do
  nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | sort -u >"$defined"
  through_plt=$(readelf -rW "$library" | awk '/JUMP_SLOT/ {print $5}' | sed 's/@.*//' |
                sort -u | grep -Fx -f "$defined" || true)
  if [ -n "$through_plt" ]; then
    echo "$library calls its own functions through its PLT:"
    printf '%s\n' "$through_plt" | c++filt
    status=1
  fi
done
exit $status
