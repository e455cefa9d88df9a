#!/usr/bin/env bash
# Installs the Debian packages that the named profiles need and that are not installed yet:
#   .ci/deps.sh PROFILE...
# Profiles: build (configure and build the library, the tools, the suites and benchmarks),
# test (what the suites run besides: the package checks, the headless-browser test, the
# schema checks of the rules-file examples and of the checker's SARIF output, and strace for
# the count of the checker's opens), format, coverage, fuzz, package (Debian packages and
# their checks), xerces-source (a Xerces-C++ built from Debian's source package, as the
# Windows build and the uint16_t build have theirs) and windows (the MinGW-w64 cross build
# under Wine).
# Runs apt-get through sudo when not root.
set -euo pipefail

packages_of() {
  case "$1" in
    build) echo cmake g++ ninja-build pkg-config libxerces-c-dev nlohmann-json3-dev \
                googletest libgtest-dev libbenchmark-dev libcli11-dev ;;
    test) echo chromium libpng-dev dpkg-dev fakeroot lintian file binutils man-db libxml2-utils strace \
               python3-jsonschema vim ;;
    format) echo clang-format git ;;
    coverage) echo gcovr ;;
    fuzz) echo clang-14 libclang-rt-14-dev ;;
    package) echo dpkg-dev fakeroot lintian file ;;
    xerces-source) echo cmake ninja-build g++ dpkg-dev xz-utils ;;
    windows) echo cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest \
                  nlohmann-json3-dev libcli11-dev ;;
    *) echo "deps.sh: unknown profile $1" >&2; return 2 ;;
  esac
}

wanted=()
for profile in "$@"; do
  packages_of "$profile" >/dev/null || exit 2
  read -r -a listed <<<"$(packages_of "$profile")"
  wanted+=("${listed[@]}")
done
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$package")
done
((${#missing[@]})) || exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
  "${missing[@]}" >/dev/null
