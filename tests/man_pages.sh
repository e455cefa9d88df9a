#!/bin/sh
# Checks a manual page: man reads it without a warning, and, for a tool's page, every option
# and exit status of the tool's --help text is an item of the page.
# Usage: man_pages.sh PAGE [PROGRAM]
set -eu
page=$1 program=${2:-}
status=0
warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$page: $warnings"
  status=1
fi
[ -n "$program" ] || exit $status
items=$(sed -n 's/^\.B //p' "$page" | sed 's/\\-/-/g')
for word in $("$program" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p; s/^  \([0-9]\)  .*/\1/p'); do
  if ! printf '%s\n' "$items" | grep -q -x -e "$word.*"; then
    echo "$page: no item for $word of $program --help"
    status=1
  fi
done
exit $status
