#!/bin/sh
# Writes the manual page of a tool from its --help text, so that the two never differ:
#   help-to-man.sh [OPTION...] PROGRAM NAME SUMMARY VERSION DATE SEE_ALSO SECTIONS [DOC...]
# The help text is read in its sections: the usage lines (SYNOPSIS), the paragraphs up to
# "Options:" (DESCRIPTION; lines indented by two spaces are examples), the options (each
# "  --option  text", continued on deeper-indented lines) and "Exit status:" ("  N  text").
# SECTIONS, a file of the page's own sections in roff (ENVIRONMENT, FILES, EXAMPLES), follows,
# with @EXAMPLES@ standing for the folder of the installed sample home; then, when DOCs are
# named, FINDING CODES: every row of their tables of codes. SEE_ALSO lists the other pages,
# "NAME(SECTION)" separated by blanks. The options are those of md-to-man.sh (--examples DIR,
# --page FILE=NAME(N)), for the FINDING CODES and for @EXAMPLES@.
set -eu
maker=$(dirname "$0")/md-to-man.sh
options="" examples=examples
while [ $# -gt 0 ]; do
  case "$1" in
    --examples) examples=$2; options="$options $1 $2"; shift ;;
    --page) options="$options $1 $2"; shift ;;
    *) break ;;
  esac
  shift
done
program=$1 name=$2 summary=$3 version=$4 date=$5 see_also=$6 sections=$7
shift 7

"$program" --help | awk -v name="$name" -v summary="$summary" -v version="$version" \
  -v date="$date" '
function roff(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  sub(/^[.\047]/, "\\\\\\&&", text)
  return text
}
function flush_item() {
  if (item != "") { print ".TP"; print ".B " roff(item); print roff(text); item = "" }
}
BEGIN {
  print ".TH " toupper(name) " 1 \"" date "\" \"KOLVXMpLantUtils " version "\" \"User Commands\""
  print ".ad l"  # ragged right: a line that holds a long path alone cannot be adjusted
  print ".nh"    # and no hyphen inside a path or a page name
  print ".SH NAME"
  print roff(name) " \\- " roff(summary)
  section = "synopsis"
  print ".SH SYNOPSIS"
}
section == "synopsis" && /^(usage: |       )/ {
  line = $0; sub(/^(usage: |       )/, "", line)
  print ".nf"; print roff(line); print ".fi"; next
}
section == "synopsis" && /^$/ { section = "description"; print ".SH DESCRIPTION"; next }
/^Options:$/ { flush_item(); section = "options"; print ".SH OPTIONS"; next }
/^Exit status:$/ { flush_item(); section = "exit"; print ".SH EXIT STATUS"; next }
section == "description" {
  if ($0 == "") { if (example) { print ".fi"; print ".RE"; example = 0 } print ".PP"; next }
  if ($0 ~ /^  /) {
    if (!example) { print ".RS"; print ".nf"; example = 1 }
    line = $0; sub(/^  /, "", line); print roff(line); next
  }
  print roff($0); next
}
section == "options" && /^  -/ {
  flush_item()
  line = $0; sub(/^  /, "", line)
  split_at = match(line, /  +/)
  item = substr(line, 1, split_at - 1); text = substr(line, split_at); sub(/^ +/, "", text)
  next
}
section == "exit" && /^  [0-9]/ {
  flush_item()
  line = $0; sub(/^  /, "", line)
  item = substr(line, 1, 1); text = substr(line, 2); sub(/^ +/, "", text)
  next
}
(section == "options" || section == "exit") && /^   +/ {
  line = $0; sub(/^ +/, "", line); text = text " " line; next
}
END {
  flush_item()
  if (example) { print ".fi"; print ".RE" }
}'
awk -v examples="$examples" '
BEGIN { gsub(/\\/, "\\e", examples); gsub(/-/, "\\-", examples); gsub(/&/, "\\\\&", examples) }
{ gsub(/@EXAMPLES@/, examples); print }' "$sections"
if [ $# -gt 0 ]; then
  echo ".SH FINDING CODES"
  echo "Each finding ends in its code, in brackets."
  # shellcheck disable=SC2086 # the options are a list of arguments without blanks
  sh "$maker" --codes $options "$@"
fi
sh "$maker" --see-also "$see_also"
