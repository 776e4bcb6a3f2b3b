#!/usr/bin/env bash
# quillet-cli against exiv2, exiftool and jhead on one folder of camera JPEGs, in one run:
#   the scan: `quillet-cli list` against `jhead`, `exiv2 -g ...` and `exiftool -fast2 ...`,
#             and against reading the first 64 KiB of every file (the limit for a scan);
#   a save:   `quillet-cli settime` against `jhead -ts`, `exiv2 -M"set ..."` and `exiftool`,
#             and against a durable copy of the file (write a temporary file, fsync, rename:
#             the limit for a safe save).
# Prints the time per file and the ratios.
# Usage: bench/compare-peers.sh [N] [path/to/quillet-cli]   (N copies, default 2000)
set -euo pipefail
count="${1:-2000}"
cli="$(realpath "${2:-build/bench/tools/quillet-cli}")"
corpus="$(dirname "$0")/../../shared/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Camera JPEGs with EXIF data, undamaged, from the corpus.
mapfile -t sources < <(python3 - "$corpus/truth.json" "$corpus/jpeg" <<'PY'
import json, os, sys
truth = json.load(open(sys.argv[1]))
for name, facts in sorted(truth.items()):
    if isinstance(facts, dict) and not facts.get("damaged") and facts.get("app1", {}).get("exif") \
            and facts.get("tags", {}).get("DateTimeOriginal"):
        print(os.path.join(sys.argv[2], name))
PY
)
[ ${#sources[@]} -gt 0 ] || { echo "no camera JPEGs found in $corpus" >&2; exit 2; }
mkdir -p "$work/scan" "$work/save"
for ((i = 0; i < count; i++)); do
  cp "${sources[i % ${#sources[@]}]}" "$(printf '%s/scan/IMG_%05d.jpg' "$work" "$i")"
done
saves=$(( count < 200 ? count : 200 ))
echo "$count camera JPEGs (copies of ${#sources[@]} corpus files), $(du -sh "$work/scan" | cut -f1)"

now() { date +%s.%N; }
# seconds per file of a command run once over the whole folder (caches warm: run twice)
per_file_scan() {
  "$@" >/dev/null 2>&1 || true
  local t0 t1; t0=$(now); "$@" >/dev/null 2>&1 || true; t1=$(now)
  echo "($t1 - $t0) / $count" | bc -l
}
# seconds per file of a command run once per file on fresh copies
per_file_save() {
  rm -rf "$work/save"; mkdir "$work/save"
  local files=() t0 t1 i
  for ((i = 0; i < saves; i++)); do
    files+=("$(printf '%s/save/IMG_%05d.jpg' "$work" "$i")")
    cp "$(printf '%s/scan/IMG_%05d.jpg' "$work" "$i")" "${files[-1]}"
  done
  sync
  t0=$(now)
  for f in "${files[@]}"; do "$@" "$f" >/dev/null 2>&1 || true; done
  t1=$(now)
  echo "($t1 - $t0) / ${#files[@]}" | bc -l
}
read64k() { find "$work/scan" -name '*.jpg' -print0 | xargs -0 -n 256 head -q -c 65536 >/dev/null; }
q_list=$(per_file_scan "$cli" list "$work/scan")
jhead_scan=$(per_file_scan jhead "$work"/scan/*.jpg)
exiv2_scan=$(per_file_scan exiv2 -g Exif.Photo.DateTimeOriginal -g Exif.Image.Orientation "$work"/scan/*.jpg)
exiftool_scan=$(per_file_scan exiftool -fast2 -DateTimeOriginal -Orientation "$work/scan")
limit_scan=$(per_file_scan read64k)

echo "scan (one run over $count files):"
printf '  %-34s %9.1f us/file\n' "quillet-cli list" "$(echo "$q_list * 1000000" | bc -l)"
for peer in "jhead:$jhead_scan" "exiv2 -g:$exiv2_scan" "exiftool -fast2:$exiftool_scan" "64 KiB reader (limit):$limit_scan"; do
  name="${peer%%:*}"; t="${peer##*:}"
  printf '  %-34s %9.1f us/file   quillet/peer %.2f\n' "$name" "$(echo "$t * 1000000" | bc -l)" "$(echo "$q_list / $t" | bc -l)"
done

durable_copy() { dd if="$1" of="$1.copy" conv=fsync status=none && mv "$1.copy" "$1"; }
quillet_settime() { "$cli" settime "$1" "2016-07-01 10:00:00"; }
q_save=$(per_file_save quillet_settime)
jhead_save=$(per_file_save jhead -ts2016:07:01-10:00:00)
exiv2_save=$(per_file_save exiv2 -M"set Exif.Photo.DateTimeOriginal 2016:07:01 10:00:00")
exiftool_save=$(per_file_save exiftool -q -overwrite_original "-DateTimeOriginal=2016:07:01 10:00:00")
limit_save=$(per_file_save durable_copy)

echo "save of a new capture time ($saves files, one process each):"
printf '  %-34s %9.1f us/file\n' "quillet-cli settime" "$(echo "$q_save * 1000000" | bc -l)"
for peer in "jhead -ts:$jhead_save" "exiv2 -M set:$exiv2_save" "exiftool:$exiftool_save" "durable copy (limit):$limit_save"; do
  name="${peer%%:*}"; t="${peer##*:}"
  printf '  %-34s %9.1f us/file   quillet/peer %.2f\n' "$name" "$(echo "$t * 1000000" | bc -l)" "$(echo "$q_save / $t" | bc -l)"
done
