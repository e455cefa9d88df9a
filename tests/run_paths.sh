#!/bin/sh
# Checks the run path of each ELF file given: every entry names a folder that exists
# ($ORIGIN taken as the file's own folder), and none is empty, which the loader would read
# as the current folder.
# Usage: run_paths.sh FILE...
set -eu
status=0
for file in "$@"; do
  runpath=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
  [ -n "$runpath" ] || continue
  origin=$(dirname "$file")
  case ":$runpath:" in
    *::*) echo "$file: empty entry in run path [$runpath]"; status=1 ;;
  esac
  old_ifs=$IFS
  IFS=:
  for entry in $runpath; do
    folder=$(printf '%s' "$entry" | sed "s|\\\$ORIGIN|$origin|; s|\\\${ORIGIN}|$origin|")
    [ -z "$entry" ] || [ -d "$folder" ] || { echo "$file: no folder $entry"; status=1; }
  done
  IFS=$old_ifs
done
exit $status
