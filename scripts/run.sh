#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Quillet in a fresh copy of the
# demo folder (without a settings file Quillet lists its current folder).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)"
if [ ! -x build/release/app/quillet ]; then
  exec build/release/tools/quillet-cli --help
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quillet needs a graphical display and none is set (DISPLAY, WAYLAND_DISPLAY); run it from a desktop session or under a virtual one: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
program="$PWD/build/release/app/quillet"
demo="$(mktemp -d "${TMPDIR:-/tmp}/quillet-demo.XXXXXX")"
cp -p build/release/samples/demo/* "$demo/"
echo "Demo pictures copied to $demo"
cd "$demo"
exec "$program" "$@"
