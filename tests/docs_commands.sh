#!/usr/bin/env bash
# Runs the commands of the README and of docs/ as a reader types them, in the order they are
# written, in one shell (what one block exports, the next one sees), from the top of a source
# tree, and the console blocks of docs/ (a command of the installed xmplant-rules and its
# output) in the examples folder of the install folder or of the packages:
#   docs_commands.sh folder     nothing installed on the system: the release build, its install
#                               into "$HOME/kolv" and the packages are made, and every other
#                               command runs against that folder
#   docs_commands.sh packages   the packages are installed: the commands that use what is
#                               installed run again, and the builds are not repeated
# The caller chooses HOME and the working folder (.ci/package.sh: a copy of the source tree).
# A command may end in "# exit status N" when N is what the docs say it gives. No command's
# standard output may hold a build line ("[3/109] ...") unless the command is a build. Prints
# each command it runs, and each it does not run with the reason.
set -euo pipefail
stage=$1
case "$stage" in
  folder | packages) ;;
  *) echo "usage: docs_commands.sh folder|packages" >&2; exit 2 ;;
esac
source_dir=$PWD
docs=(README.md docs/*.md)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whether the command is a build, whose lines are its output.
is_build() {
  [[ $1 == *"cmake --build"* || $1 == "./build.sh build"* ]]
}

# Why a command is not run at this stage; nothing when it is.
not_run_because() {
  case "$1" in
    "./build.sh test"*) echo "the tests step of CI runs it, in a build of its own" ;;
    "apt install ./"* | "sudo apt install ./"*)
      echo ".ci/package.sh installs the packages itself, after lintian" ;;
    "./build.sh demo"* | "./build.sh build"* | "cmake --preset "* | \
      "cmake --build build-release"* | "cmake --install "* | "(cd build-release && cpack)"*)
      [ "$stage" = folder ] || echo "a build, made once before the packages were installed" ;;
    *" /usr/"*) [ "$stage" = packages ] || echo "it uses the packages, not installed yet" ;;
  esac
}

# The fenced blocks of one language, each line "FILE:LINE<TAB>TEXT", lines continued with a
# backslash joined, and "---" after each block.
blocks() {
  awk -v language="$1" '
    FNR == 1 { open = 0 }
    /^```/ {
      if (open) { open = 0; if (wanted) print "---" } else { open = 1; wanted = (substr($0, 4) == language) }
      next
    }
    open && wanted {
      if (pending != "") { line = pending substr($0, match($0, /[^ ]/)); where = pending_where }
      else { line = $0; where = FILENAME ":" FNR }
      if (line ~ /\\$/) { pending = substr(line, 1, length(line) - 1); pending_where = where; next }
      pending = ""
      print where "\t" line
    }' "${docs[@]}"
}

# run WHERE COMMAND: runs the command in this shell, as the reader's terminal would, so that
# what it exports or defines holds for the commands after it.
run() {
  local expected=0 status=0
  if [[ $2 =~ \#\ exit\ status\ ([0-9]+)$ ]]; then expected=${BASH_REMATCH[1]}; fi
  printf '+ %s\n' "$2" >&2
  eval "$2" </dev/null >"$work/out" || status=$?
  cat "$work/out"
  if [ "$status" -ne "$expected" ]; then
    echo "$1: exit status $status, the docs give $expected" >&2
    exit 1
  fi
  if ! is_build "$2" && grep -q -E '^\[[0-9]+/[0-9]+\] ' "$work/out"; then
    echo "$1: build lines on standard output" >&2
    exit 1
  fi
}

while IFS=$'\t' read -r -u 3 where line; do
  if [ "$where" = --- ]; then
    cd "$source_dir"
    continue
  fi
  command=${line#"${line%%[! ]*}"}
  [ -n "$command" ] || continue
  reason=$(not_run_because "$command")
  if [ -n "$reason" ]; then
    echo "$where: not run: $command ($reason)" >&2
  else
    run "$where" "$command"
  fi
done 3< <(blocks sh)

# The console blocks, against the installed xmplant-rules, in the installed examples folder.
if [ "$stage" = folder ]; then
  prefix=$HOME/kolv
else
  prefix=/usr
fi
examples=$prefix/share/KOLVXMpLantUtils/examples
# check_console WHERE COMMAND EXPECTED: what the command prints (standard output and standard
# error, as a terminal shows them) is the block's text.
check_console() {
  local actual
  printf '+ (in %s) %s\n' "$examples" "$2" >&2
  actual=$(cd "$examples" &&
    env -u XMpLantHomeOVERRIDE -u QABInstallPath PATH="$prefix/bin:$PATH" bash -c "$2" 2>&1) ||
    true
  [ "$actual" != "$3" ] || return 0
  echo "$1: the installed xmplant-rules prints otherwise:" >&2
  diff <(printf '%s\n' "$3") <(printf '%s\n' "$actual") >&2 || true
  return 1
}
status=0 where='' command='' expected=''
while IFS=$'\t' read -r place line; do
  if [ "$place" = --- ]; then
    check_console "$where" "$command" "${expected%$'\n'}" || status=1
    where='' command='' expected=''
  elif [ -z "$where" ]; then
    where=$place command=${line#\$ }
  else
    expected+=$line$'\n'
  fi
done < <(blocks console)
exit $status
