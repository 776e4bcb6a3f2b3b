#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Quillet.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)"
if [ -x build/release/app/quillet ]; then
  exec build/release/app/quillet "$@"
fi
exec build/release/tools/quillet-cli --help
