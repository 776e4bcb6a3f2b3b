#!/usr/bin/env bash
# Time and peak memory of a 567 x 351 preview of a 6000 x 4000 JPEG: quillet-cli preview
# against ImageMagick (plain, and with its JPEG size hint that uses DCT scaling too).
# Usage: bench/compare-preview.sh [path/to/quillet-cli]
set -euo pipefail
cli="${1:-build/bench/tools/quillet-cli}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert -size 6000x4000 plasma:fractal -quality 90 "$work/photo.jpg"

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo "peak memory (KB):"
echo "  quillet-cli preview        $(peak_kb "$cli" preview "$work/photo.jpg" "$work/q.png")"
echo "  convert -resize            $(peak_kb convert "$work/photo.jpg" -resize 567x351 "$work/m.png")"
echo "  convert jpeg:size hint     $(peak_kb convert -define jpeg:size=1134x702 "$work/photo.jpg" -thumbnail 567x351 "$work/t.png")"
hyperfine --warmup 2 --runs 10 -N \
  "$cli preview $work/photo.jpg $work/q.png" \
  "convert $work/photo.jpg -resize 567x351 $work/m.png" \
  "convert -define jpeg:size=1134x702 $work/photo.jpg -thumbnail 567x351 $work/t.png"
