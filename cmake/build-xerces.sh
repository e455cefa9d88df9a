#!/usr/bin/env bash
# Builds Xerces-C++ from Debian's own source package and installs it into a prefix of its own:
#   cmake/build-xerces.sh VERSION PREFIX [CONFIGURE_ARGUMENT...]
# The source is Debian's package of that upstream version, unpacked by apt-get source, which
# applies Debian's patches. Its deb-src entries are derived from the machine's own apt sources
# into a private apt state beside the prefix, so the machine's apt configuration stays as it
# is. Every build is a shared release build without a network accessor (no URL is ever
# fetched) and with its messages compiled in (no message files to find at run time); the
# arguments after PREFIX go to Xerces' configure as they are: the toolchain file of a cross
# build, the XMLCh type, the transcoder and file manager (cmake/KOLVXercesFromSource.cmake
# passes them). Only the library is built and installed, on every core: no samples, no tests.
# The licence and notice go into PREFIX/share/licenses/xerces-c. PREFIX appears only once the
# whole build has succeeded.
set -euo pipefail

version=$1
prefix=$2
shift 2

mkdir -p "$(dirname "$prefix")"
work=$(mktemp -d "$prefix.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# deb-src twins of the machine's deb entries: deb822 stanzas and one-line entries alike.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$file"
  echo
done >"$apt_dir/sources.list.d/derived.sources"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file"
done >"$apt_dir/sources.list.d/derived.list"
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o APT::Sandbox::User="$(id -un)")
apt-get "${apt_options[@]}" -qq update

# The newest Debian revision of the upstream version: VERSION, or VERSION+<repack>, then
# -<revision>, with an optional epoch in front.
debian_version=$(apt-cache "${apt_options[@]}" showsrc xerces-c |
  sed -nE "s/^Version: (([0-9]+:)?${version//./\\.}(\\+[a-z0-9.]+)?-[^ ]+)$/\\1/p" |
  sort -V | tail -n 1)
if [ -z "$debian_version" ]; then
  echo "No Debian source package of Xerces-C++ $version in the configured suites" >&2
  exit 1
fi
echo "Xerces-C++ $version: Debian source package $debian_version"
(cd "$work" && apt-get "${apt_options[@]}" -qq source --only-source "xerces-c=$debian_version")
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "xerces-c-$version*")

cmake -S "$source_dir" -B "$work/build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=ON -Dnetwork=OFF -Dmessage-loader=inmemory "$@" >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" --target src/all >"$work/build.log" ||
  { cat "$work/build.log" >&2; exit 1; }
# The install rules of src/ alone: the library, its headers and its CMake package (the
# top-level rules would install the samples and the documentation too).
staging=$work/prefix
cmake --install "$work/build/src" --prefix "$staging" >/dev/null
install -D -m 644 -t "$staging/share/licenses/xerces-c" "$source_dir/LICENSE" "$source_dir/NOTICE"
echo "$debian_version" >"$staging/share/licenses/xerces-c/DEBIAN-VERSION"

# Another build into the same prefix may have finished first; its result is as good.
[ -e "$prefix" ] || mv "$staging" "$prefix"
