#!/bin/sh
# Checks the dynamic symbol table of the library: the exported interface is there, and no
# internal helper (home discovery, the rules-file parser, anonymous namespaces) leaks out.
# Usage: exported_symbols.sh path/to/libKOLVXMpLantUtils.so
set -eu
symbols=$(nm -D --defined-only -C "$1")
status=0
for name in 'KOLVAdvMergeInitialize' 'KOLVXMpLantUtilsModule' 'KOLVAdvMergeReader::Load' \
            'KOLVAdvMerge::AddSelector' 'KOLVObjectInfoListener::HandleEvent' \
            'KOLVObjectInfoData::IncrementCreateMap' 'KOLVSourceCreatedObjectInfoEvent::Fire'; do
  if ! printf '%s\n' "$symbols" | grep -q -F "$name"; then
    echo "missing export: $name"
    status=1
  fi
done
leaked=$(printf '%s\n' "$symbols" | grep -E 'GetXMpLantHome|KOLVRulesFileParser|anonymous namespace' || true)
if [ -n "$leaked" ]; then
  echo "internal symbols exported:"
  printf '%s\n' "$leaked"
  status=1
fi
exit $status
