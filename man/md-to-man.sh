#!/bin/sh
# Writes a section-5 manual page from a page of docs/, so that a reader who has the tools
# package only has the same reference, and the two never differ:
#   md-to-man.sh DOC NAME SUMMARY VERSION DATE SEE_ALSO > NAME.5
#   md-to-man.sh --codes DOC...   only the rows of the tables headed "Code", as items (the
#                                 finding codes section of a tool's page)
# The page's first heading becomes NAME, each "##" a section and each "###" a subsection;
# paragraphs, lists, fenced blocks (shown as they are) and tables (one item a row, the first
# cell as its tag, each other cell after its column's name) are kept; links keep their text, code spans and bold text are set in bold.
set -eu
codes=0
if [ "$1" = --codes ]; then
  codes=1
  shift
  set -- "$*" "" "" "" "" ""
fi
docs=$1 name=$2 summary=$3 version=$4 date=$5 see_also=$6

# shellcheck disable=SC2086 # with --codes, DOC is a list of files
awk -v codes="$codes" -v name="$name" -v summary="$summary" -v version="$version" \
  -v date="$date" -v see_also="$see_also" '
function escape(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  return text
}
function line_start(text) {
  sub(/^[.\047]/, "\\\\\\&&", text)
  return text
}
# Inline markup: code spans and bold in bold, links as their text.
function inline(text,   out, part) {
  text = escape(text)
  while (match(text, /\[[^]]*\]\([^)]*\)/)) {
    part = substr(text, RSTART, RLENGTH); sub(/\]\(.*$/, "", part); sub(/^\[/, "", part)
    text = substr(text, 1, RSTART - 1) part substr(text, RSTART + RLENGTH)
  }
  out = ""
  while (match(text, /`[^`]*`|\*\*[^*]*\*\*/)) {
    part = substr(text, RSTART, RLENGTH)
    gsub(/^(`|\*\*)|(`|\*\*)$/, "", part)
    out = out substr(text, 1, RSTART - 1) "\\fB" part "\\fR"
    text = substr(text, RSTART + RLENGTH)
  }
  return line_start(out text)
}
BEGIN {
  if (!codes) {
    print ".TH " toupper(name) " 5 \"" date "\" \"KOLVXMpLantUtils " version "\" \"File Formats\""
    print ".SH NAME"
    print escape(name) " \\- " escape(summary)
  }
}
codes && !/^\|/ { table = 0; next }
codes && !table && $0 !~ /^\| *Code *\|/ { next }
fence && /^```/ { print ".fi"; print ".RE"; fence = 0; next }
fence { print line_start(escape($0)); next }
/^```/ { print ".PP"; print ".RS 4"; print ".nf"; fence = 1; next }
/^# / { print ".SH DESCRIPTION"; next }
/^## / { sub(/^## /, ""); print ".SH " toupper(inline($0)); next }
/^### / { sub(/^### /, ""); print ".SS " inline($0); next }
/^\| *(---|:--)/ { next }
/^\|/ {
  row = $0; sub(/^\| */, "", row); sub(/ *\| *$/, "", row)
  count = split(row, cells, / *\| */)
  if (!table++) { for (i = 1; i <= count; i++) heads[i] = cells[i]; next }  # the header row
  print ".TP"; print inline(cells[1])
  text = ""
  for (i = 2; i <= count; i++) {
    if (cells[i] != "") text = text (text == "" ? "" : "; ") tolower(heads[i]) ": " cells[i]
  }
  print inline(text); next
}
/^$/ { table = 0; item = 0; print ".PP"; next }
/^(- |[0-9]+\. )/ {
  bullet = $0; sub(/ .*/, "", bullet); text = $0; sub(/^[^ ]+ /, "", text)
  print ".IP " (bullet == "-" ? "\\(bu" : bullet) " 4"; print inline(text); item = 1; next
}
{ text = $0; sub(/^ +/, "", text); print inline(text) }
END {
  if (codes) exit
  print ".SH SEE ALSO"
  print escape(see_also)
}' $docs | awk '!(/^\.PP$/ && last ~ /^\.(PP|SH|SS|TH)/) { print } { last = $0 }'
