#!/usr/bin/env bash
# Installs what is missing, builds a release and makes the Debian package
# build/release/quillet_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)"
cd build/release
cpack -G DEB
