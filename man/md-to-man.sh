#!/bin/sh
# Writes a section-5 manual page from a page of docs/, so that a reader who has the tools
# package only has the same reference, and the two never differ:
#   md-to-man.sh [OPTION...] DOC NAME SUMMARY VERSION DATE SEE_ALSO > NAME.5
#   md-to-man.sh --codes [OPTION...] DOC...   only the rows of the tables headed "Code", as
#                                             items (the finding codes section of a tool's page)
#   md-to-man.sh --see-also SEE_ALSO          the SEE ALSO section alone
# SEE_ALSO lists the other pages, each "NAME(SECTION)", separated by blanks. Options:
#   --examples DIR       where the sample home is installed: the docs' paths under examples/
#                        (and $PWD/examples, share/KOLVXMpLantUtils/examples) become paths in
#                        DIR, and their build/bin/ commands the installed ones
#   --page FILE=NAME(N)  a mention of, or a link to, the page FILE of docs/ becomes a reference
#                        to the manual page NAME(N) (the option again for each such page)
# The page's first heading becomes NAME, each "##" a section and each "###" a subsection;
# paragraphs and list items (joined over their lines, so that a code span may run on), fenced
# blocks (shown as they are) and tables (one item a row, the first cell as its tag, each other
# cell after its column's name) are kept; links keep their text, code spans and bold text are
# set in bold, anchors (<a id="..."></a>) are dropped, and so is what stands between
# <!-- source-tree --> and <!-- /source-tree -->: text that holds in a source tree only.
set -eu
codes=0 see_also_only=0 examples=examples pages=""
while [ $# -gt 0 ]; do
  case "$1" in
    --codes) codes=1 ;;
    --see-also) see_also_only=1 ;;
    --examples) examples=$2; shift ;;
    --page) pages="$pages $2"; shift ;;
    *) break ;;
  esac
  shift
done
if [ "$codes" = 1 ]; then
  set -- "$*" "" "" "" "" ""
elif [ "$see_also_only" = 1 ]; then
  set -- /dev/null "" "" "" "" "$1"
fi
docs=$1 name=$2 summary=$3 version=$4 date=$5 see_also=$6

# shellcheck disable=SC2086 # with --codes, DOC is a list of files
awk -v codes="$codes" -v see_also_only="$see_also_only" -v name="$name" -v summary="$summary" \
  -v version="$version" -v date="$date" -v see_also="$see_also" -v examples="$examples" \
  -v pages="$pages" '
# Bold is marked by \001 and \002 while the text is rewritten, and becomes \fB and \fR when
# it is escaped.
function escape(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  gsub(/\001/, "\\fB", text)
  gsub(/\002/, "\\fR", text)
  gsub(/\004/, "\\:", text)
  return text
}
function line_start(text) {
  sub(/^[.\047]/, "\\\\\\&&", text)
  return text
}
# A manual page as it is referred to: its name in bold, then its section.
function reference(page,   section) {
  section = page; sub(/^[^(]*/, "", section); sub(/\(.*$/, "", page)
  return "\001" page "\002" section
}
# The paths of the docs as they are installed: the commands without build/bin/, the sample
# home in the examples folder (a bare "examples/" names the folder of the source tree).
function installed(text,   out, matched, tail, after) {
  gsub(/build\/bin\//, "", text)
  gsub(/\$PWD\/examples/, examples_replacement, text)
  text = " " text; out = ""
  while (match(text, /[^\/A-Za-z0-9_.-](share\/KOLVXMpLantUtils\/examples\/?|examples\/)/)) {
    matched = substr(text, RSTART + 1, RLENGTH - 1)
    after = substr(text, RSTART + RLENGTH, 1)
    tail = matched; sub(/^.*examples/, "", tail)
    out = out substr(text, 1, RSTART)
    out = out ((matched ~ /^share/ || after !~ /^[ `)]?$/) ? examples tail : matched)
    text = substr(text, RSTART + RLENGTH)
  }
  return substr(out text, 2)
}
# Text for the source tree only, and anchors, dropped.
function dropped(text,   before, after) {
  gsub(/<a id="[^"]*"><\/a>/, "", text)
  while (match(text, /<!-- source-tree -->/)) {
    before = substr(text, 1, RSTART - 1); after = substr(text, RSTART + RLENGTH)
    if (match(after, /<!-- \/source-tree -->/)) after = substr(after, RSTART + RLENGTH)
    else after = ""
    if (after ~ /^([ ,.;:)]|$)/) sub(/ +$/, "", before)
    text = before after
  }
  return text
}
# The docs page that a link target or a mention names, without its folder and anchor.
function doc_page(target) {
  sub(/^docs\//, "", target); sub(/#.*$/, "", target)
  return target
}
# Links as their text; one to a page that has a manual page also gives that page, one to
# another site its address.
function links(text,   out, label, target) {
  out = ""
  while (match(text, /\[[^]]*\]\([^)]*\)/)) {
    label = substr(text, RSTART + 1, RLENGTH - 2); target = label
    sub(/\]\(.*$/, "", label); sub(/^.*\]\(/, "", target)
    if (target ~ /^[a-z]+:/) label = label " (" target ")"
    else if (label !~ /\.md/ && doc_page(target) in page_of)
      label = label " (" reference(page_of[doc_page(target)]) ")"
    out = out substr(text, 1, RSTART - 1) label
    text = substr(text, RSTART + RLENGTH)
  }
  return out text
}
# Mentions of a page of docs/ ("configuration.md", "docs/rules-file.md#duplicate-key", in a
# code span or not) as references to its manual page.
function pages_named(text,   out, word, page, lead, trail) {
  out = ""
  while (match(text, /`?(docs\/)?[A-Za-z0-9_-]+\.md(#[A-Za-z0-9_-]*)?`?/)) {
    word = substr(text, RSTART, RLENGTH)
    out = out substr(text, 1, RSTART - 1)
    text = substr(text, RSTART + RLENGTH)
    page = word; gsub(/`/, "", page); page = doc_page(page)
    if (!(page in page_of)) { out = out word; continue }
    lead = word ~ /^`/; trail = word ~ /`$/
    if (lead && trail) out = out reference(page_of[page])
    else out = out (lead ? "`" : "") reference(page_of[page]) (trail ? "`" : "")
  }
  return out text
}
# Inline markup: code spans and bold in bold, links as their text, paths as installed.
function inline(text,   out, part) {
  text = installed(pages_named(links(dropped(text))))
  out = ""
  while (match(text, /`[^`]*`|\*\*[^*]*\*\*/)) {
    part = substr(text, RSTART, RLENGTH)
    if (part ~ /^\*/) gsub(/`/, "", part)  # a code span inside bold text
    gsub(/^(`|\*\*)|(`|\*\*)$/, "", part)
    out = out substr(text, 1, RSTART - 1) "\001" part "\002"
    text = substr(text, RSTART + RLENGTH)
  }
  text = out text
  gsub(/\//, "/\004", text)  # long paths may break after a slash
  return line_start(escape(text))
}
# The paragraph or list item being read, printed when it ends.
function flush() {
  if (held == "") return
  if (held_head != "") print held_head
  print inline(held)
  held = ""; held_head = ""
}
function hold(head, text) {
  flush(); held_head = head; held = text
}
BEGIN {
  examples_replacement = examples; gsub(/&/, "\\\\&", examples_replacement)
  count = split(pages, entries, / +/)
  for (i = 1; i <= count; i++) {
    if (entries[i] == "") continue
    split(entries[i], pair, "="); page_of[pair[1]] = pair[2]
  }
  if (see_also_only) exit
  if (!codes) {
    print ".TH " toupper(name) " 5 \"" date "\" \"KOLVXMpLantUtils " version "\" \"File Formats\""
    print ".ad l"  # ragged right: a line that holds a long path alone cannot be adjusted
    print ".nh"    # and no hyphen inside a path or a page name
    print ".SH NAME"
    print escape(name) " \\- " escape(summary)
  }
}
codes && !/^\|/ { table = 0; next }
codes && !table && $0 !~ /^\| *Code *\|/ { next }
fence && /^```/ { print ".fi"; print ".RE"; fence = 0; next }
fence { print line_start(escape(installed($0))); next }
/^```/ { flush(); print ".PP"; print ".RS 4"; print ".nf"; fence = 1; next }
/^# / { flush(); print ".SH DESCRIPTION"; next }
/^## / { flush(); sub(/^## /, ""); print ".SH " toupper(inline($0)); next }
/^### / { flush(); sub(/^### /, ""); print ".SS " inline($0); next }
/^\| *(---|:--)/ { next }
/^\|/ {
  flush()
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
/^$/ { flush(); table = 0; print ".PP"; next }
/^(- |[0-9]+\. )/ {
  bullet = $0; sub(/ .*/, "", bullet); text = $0; sub(/^[^ ]+ /, "", text)
  hold(".IP " (bullet == "-" ? "\\(bu" : bullet) " 4", text); next
}
{
  text = $0; sub(/^ +/, "", text)
  if (held == "") hold("", text)
  else held = held " " text
}
END {
  flush()
  if (codes) exit
  print ".SH SEE ALSO"
  count = split(see_also, entries, / +/); text = ""
  for (i = 1; i <= count; i++) {
    if (entries[i] != "") text = text (text == "" ? "" : ", ") reference(entries[i])
  }
  print escape(text)
}' $docs | awk '!(/^\.PP$/ && last ~ /^\.(PP|SH|SS|TH)/) { print } { last = $0 }'
