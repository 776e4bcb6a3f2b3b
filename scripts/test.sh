#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test through CTest (the style check among them). Exits non-zero when any
# test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset sanitize >/dev/null
cmake --build build/sanitize -j"$(nproc)"
# Each test carries the sanitizer environment of cmake/QuilletTargets.cmake.
ctest --test-dir build/sanitize --output-on-failure --timeout 600 -j"$(nproc)" "$@"
