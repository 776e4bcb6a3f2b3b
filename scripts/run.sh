#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Quillet in a fresh copy of the
# demo folder (without a settings file Quillet lists its current folder).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
# The program, the command-line tool and the demo pictures; the tests are test.sh's.
cmake --build build/release -j"$(nproc)" --target quillet quillet-cli samples
# A local X display ":N" is a socket; one that is named but gone counts as none.
display_socket="/tmp/.X11-unix/X$(echo "${DISPLAY:-}" | sed -n 's/^:\([0-9]*\).*/\1/p')"
if [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] &&
   { [ -z "${DISPLAY:-}" ] || { [[ "$DISPLAY" == :* ]] && [ ! -S "$display_socket" ]; }; }; then
  echo "Quillet needs a graphical display and there is none (DISPLAY='${DISPLAY:-}'); run it from a desktop session or under a virtual one: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
program="$PWD/build/release/app/quillet"
demo="$(mktemp -d "${TMPDIR:-/tmp}/quillet-demo.XXXXXX")"
cp -p build/release/samples/demo/* "$demo/"
echo "Demo pictures copied to $demo"
cd "$demo"
exec "$program" "$@"
