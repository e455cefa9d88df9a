#!/usr/bin/env bash
# The release build as a host gets it, made by the commands of the README and docs/ as a
# reader types them (tests/docs_commands.sh, in a copy of the source tree as a fresh clone has
# it, with a home folder of its own): the package preset's build, installed into a folder of
# its own (the consumer project built against it through CMAKE_PREFIX_PATH), and as Debian
# packages (CPack), each checked with lintian (no error allowed), installed with dpkg, the
# docs' commands run again against the packages, the consumer built against the installed
# system files only (with CMake and with pkg-config), both installed tools run from an empty
# folder, and the packages that it installed removed again (one installed before it ran stays).
# Prints each package with its size.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

.ci/deps.sh build package
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

work=$(mktemp -d)
# The packages that this run installed, which it removes again at its end; one that was
# installed before it ran stays installed (at the version of this build).
installed=()
cleanup() {
  ((${#installed[@]} == 0)) || "${sudo[@]}" dpkg --purge "${installed[@]}" >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The files of the working tree that git does not ignore.
copy=$work/source
mkdir "$copy" "$work/home"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  [ ! -e "$file" ] || cp -P --parents "$file" "$copy"
done
docs_commands() { (cd "$copy" && HOME=$work/home tests/docs_commands.sh "$1"); }
docs_commands folder
build=$copy/build-release
install=$work/home/kolv
# Its manual pages name the sample home in that folder.
tests/man_pages.sh --in "$install" "$install"/share/man/man*/*.gz

# Installed into a folder of its own: the package finds itself wherever it is put.
cmake -S tests/consumer -B "$work/consumer-prefix" -G Ninja -DCMAKE_PREFIX_PATH="$install" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/consumer-prefix"
"$work/consumer-prefix/consumer"
cmake -S "$install/share/KOLVXMpLantUtils/examples/host" -B "$work/minimal-host" -G Ninja \
  -DCMAKE_PREFIX_PATH="$install" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/minimal-host"
XMpLantHomeOVERRIDE="$install/share/KOLVXMpLantUtils/examples" "$work/minimal-host/minimal_host"

debs=("$build"/*.deb)
for deb in "${debs[@]}"; do
  printf '%s  %s bytes\n' "$(basename "$deb")" "$(stat -c %s "$deb")"
done
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1 ||
  lintian_status=$?
grep -v 'root privileges' "$work/lintian.log" || true  # lintian's note when run as root
((lintian_status == 0)) || { echo "lintian found errors" >&2; exit 1; }

# One run at a time on a machine holds the packages installed: another run's purge must not
# pull them away under this one.
exec 9>/var/lock/kolvxmplantutils-packages.lock
flock 9
packages=()
for deb in "${debs[@]}"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
# Whether PACKAGE is installed (not only known to dpkg, as a removed one with its
# configuration left is).
is_installed() {
  [ "$(dpkg-query -W -f '${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}
new=()
for package in "${packages[@]}"; do
  if is_installed "$package"; then
    echo "$package was installed before: it stays installed after this run"
  else
    new+=("$package")
  fi
done
installed=("${new[@]}")  # from here on, the cleanup removes them, however the run ends
"${sudo[@]}" dpkg -i "${debs[@]}" >/dev/null
docs_commands packages
# The packages' manual pages name the sample home under /usr.
mapfile -t pages < <(dpkg -L "${packages[@]}" | grep -E '/man/man[1-9]/[^/]+\.gz$')
tests/man_pages.sh --in /usr "${pages[@]}"

# The consumer, against what the packages installed and nothing of the source tree.
cmake -S tests/consumer -B "$work/consumer" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/consumer"
"$work/consumer/consumer"
cmake -S /usr/share/KOLVXMpLantUtils/examples/host -B "$work/minimal-host-system" -G Ninja \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/minimal-host-system"
if cmake -S tests/consumer -B "$work/consumer-2" -G Ninja -DKOLV_REQUIRED_VERSION=2 \
    >/dev/null 2>&1; then
  echo "find_package accepted version 2 of a version 1 package" >&2
  exit 1
fi
# shellcheck disable=SC2046 # pkg-config prints a list of arguments
g++ -Wall -Wextra -Werror tests/consumer/consumer.cpp -o "$work/consumer-pkg-config" \
  $(pkg-config --cflags --libs KOLVXMpLantUtils)
"$work/consumer-pkg-config"

# No installed file names the source tree it was built from (the package preset maps source
# paths away).
for package in "${packages[@]}"; do
  dpkg -L "$package" | while read -r file; do
    if [ -f "$file" ] && grep -q -F -e "$source" -e "$copy" "$file"; then
      echo "$file names the source tree" >&2
      exit 1
    fi
  done
done

# The installed tools, started from an empty folder.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
xmplant-rules --version
xmplant-demo --version
xmplant-demo --json >statistics.json 2>/dev/null
grep -q '"total": 30' statistics.json
xmplant-demo | tail -n 3
xmplant-rules /usr/share/KOLVXMpLantUtils/examples/Filter/Advanced_Merge.xml | tail -n 3
man -P cat xmplant-rules | head -n 5
man -P cat 5 xmplant-rules-file | head -n 5
man -P cat 5 XmPlant.ini | head -n 5
