#!/usr/bin/env bash
# Cross-builds Xerces-C++ for 64-bit Windows from Debian's own source package and installs it
# into a prefix of its own:
#   cmake/build-xerces-windows.sh VERSION TOOLCHAIN_FILE PREFIX
# The source is Debian's package of that upstream version, unpacked by apt-get source, which
# applies Debian's patches. Its deb-src entries are derived from the machine's own apt sources
# into a private apt state beside the prefix, so the machine's apt configuration stays as it
# is. Xerces is built without a network accessor (no URL is ever fetched), with the Windows
# transcoder and with its messages compiled in (no message files to find at run time); XMLCh
# is char16_t, upstream's choice wherever the compiler has it. The licence and notice go into
# PREFIX/share/licenses/xerces-c. PREFIX appears only once the whole build has succeeded.
set -euo pipefail

version=$1
toolchain=$(realpath "$2")
prefix=$3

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

# Debian's source leaves out the prebuilt HTML documentation that upstream's install rules copy.
mkdir -p "$source_dir/doc/html"
cmake -S "$source_dir" -B "$work/build" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=ON -Dnetwork=OFF -Dtranscoder=windows -Dmessage-loader=inmemory \
  -Dfile-manager=windows >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; exit 1; }
# The library and the samples, which its install rules include; Xerces' own tests are not built.
cmake --build "$work/build" --target src/all samples/all >"$work/build.log" ||
  { cat "$work/build.log" >&2; exit 1; }
staging=$work/prefix
cmake --install "$work/build" --prefix "$staging" >/dev/null
install -D -m 644 -t "$staging/share/licenses/xerces-c" "$source_dir/LICENSE" "$source_dir/NOTICE"
echo "$debian_version" >"$staging/share/licenses/xerces-c/DEBIAN-VERSION"

# Another build into the same prefix may have finished first; its result is as good.
[ -e "$prefix" ] || mv "$staging" "$prefix"
