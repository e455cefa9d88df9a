#!/bin/sh
# Checks manual pages as man shows them:
#   man_pages.sh PAGE [PROGRAM]     a page of the build: man reads it without a warning, what
#                                   it shows holds no markup of the docs it was made from and
#                                   no command of a build tree, its SEE ALSO is a list of other
#                                   pages, and, for a tool's page, every option and exit status
#                                   of PROGRAM --help is an item of the page
#   man_pages.sh --in PREFIX PAGE...  pages installed under PREFIX: the same, and every path of
#                                   the sample home that they name is in PREFIX
#   man_pages.sh --installed BUILD  the pages that BUILD installs with the tools, installed into
#                                   a prefix of their own, checked as --in does
set -eu
status=0
fail() {
  printf '%s\n' "$*"
  status=1
}

# The page as man shows it, each paragraph on one line.
shown() {
  MANWIDTH=4000 man -E UTF-8 -l "$1" 2>/dev/null
}

# check_page PAGE: man's warnings, leftover markup and SEE ALSO.
check_page() {
  page=$1
  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  text=$(shown "$page")
  for markup in '<a id=' 'source-tree -->' '](' '**' '`' 'build/bin/'; do
    found=$(printf '%s\n' "$text" | grep -n -F -e "$markup" || true)
    [ -z "$found" ] || fail "$page: \"$markup\" is shown: $found"
  done
  # A page of docs/ points at manual pages, not at the Markdown files that only the
  # development package installs.
  name=$(basename "$page" .gz)
  case "$name" in
    *.5) found=$(printf '%s\n' "$text" | grep -n -E '[A-Za-z0-9_-]\.md([^A-Za-z0-9]|$)' || true)
         [ -z "$found" ] || fail "$page: names a page of docs/: $found" ;;
  esac
  see_also=$(printf '%s\n' "$text" | awk '/^SEE ALSO$/ { open = 1; next }
    open && /^[^ ]/ { exit } open && NF { sub(/^ +/, ""); print }')
  reference='[A-Za-z][A-Za-z.-]*\([1-9]\)'
  if ! printf '%s\n' "$see_also" | grep -q -x -E "$reference(, $reference)*"; then
    fail "$page: SEE ALSO is no list of pages: $see_also"
  fi
  own="${name%.*}(${name##*.})"
  if printf '%s\n' "$see_also" | tr ',' '\n' | grep -q -x -F -e "$own" -e " $own"; then
    fail "$page: SEE ALSO names the page itself"
  fi
}

# check_installed PREFIX PAGE...: the pages, and the paths of the sample home they name.
check_installed() {
  prefix=$1
  shift
  [ $# -gt 0 ] || fail "no manual page installed under $prefix"
  for page in "$@"; do
    check_page "$page"
    paths=$(shown "$page" | grep -o -E '[^ (=]*KOLVXMpLantUtils/examples' | sort -u)
    [ -n "$paths" ] || fail "$page: names no path of the sample home"
    elsewhere=$(printf '%s\n' "$paths" | grep -v -x -F "$prefix/share/KOLVXMpLantUtils/examples" ||
      true)
    [ -z "$elsewhere" ] || fail "$page: names the sample home outside $prefix: $elsewhere"
  done
}

case "$1" in
  --in)
    shift
    check_installed "$@"
    exit $status
    ;;
  --installed)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    prefix=$work/kolv-tools  # a hyphen, which roff wants escaped
    cmake --install "$2" --component Tools --prefix "$prefix" >/dev/null
    # shellcheck disable=SC2046 # the pages' paths hold no blank
    check_installed "$prefix" $(find "$prefix" -path '*/man/man*' -name '*.gz' | sort)
    exit $status
    ;;
esac

page=$1 program=${2:-}
check_page "$page"
[ -n "$program" ] || exit $status
items=$(sed -n 's/^\.B //p' "$page" | sed 's/\\-/-/g')
for word in $("$program" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p; s/^  \([0-9]\)  .*/\1/p'); do
  if ! printf '%s\n' "$items" | grep -q -x -e "$word.*"; then
    fail "$page: no item for $word of $program --help"
  fi
done
exit $status
