#!/usr/bin/env bash
# Builds the program as scripts/run.sh does and packs it with CPack into a
# Debian package, build/udptester_<version>_<architecture>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps, which computes the package's Depends, comes with
# build-essential; CPack picks the binaries to give it with `file`.
scripts/setup.sh --run file
cd build
cpack -G DEB
