#!/usr/bin/env bash
# quillet-cli against its rivals, one job per line, each pair run in turn (A B A B ...) and
# the medians printed with the median of the pairs' ratios: wall time, and CPU time (user +
# sys of the job and its children), which a machine busy with other work disturbs less.
# Warm page cache, camera JPEGs copied from ../shared/corpus.
#   --help, 100 starts               against `jhead -h`, 100 starts
#   list FOLDER of N photos         against `jhead *.jpg`, a bare 64 KiB read of each head,
#                                   `exiv2` and `exiftool -fast2` printing capture time and turn
#   settime, one process per file   against a durable copy in C (read, temporary file, fsync,
#                                   rename, folder fsync), one process per file
#   settime of S files in one call  against the durable copy of the S files in one process,
#                                   and against `exiv2` and `exiftool` setting the same tags
#                                   (neither of which flushes anything to disk)
#   preview of a 6000x4000 JPEG     against `djpeg -scale 1/8 | pnmtopng`
#   list --sort name                20,000 pictures against 2,000 (linear growth: 10x)
#   rename --sort name of 20,000    against the bare renames of both passes (os.rename there
#                                   and back)
#   rename of 20,000 with fields    against the bare renames of both passes (goal: within 2x):
#   "{Datum} {Zeit} {Kamera}"       one burst, so every name but the first is numbered (2)...
#   rename of 20,000 pictures with  against the bare renames of both passes of all 40,000
#   20,000 companions (RAW files)   files (goal: within 2x)
#   thumbnails FOLDER of N photos   against `vipsthumbnail -s 128` on the same files (goal: half
#   into an empty cache             its time); skipped without libvips-tools
#   list over N HEIC, PNG, WebP and against the bare 64 KiB read of each head; HEIC also
#   TIFF files                      against `exiv2 -g Exif.Photo.DateTimeOriginal`
# Usage: bench/compare-peers.sh [N] [path/to/quillet-cli] [RUNS]   (N photos, default 2000)
# BENCH_ROWS=REGEX runs only the jobs whose label matches (grep -E), e.g. BENCH_ROWS=Datum.
set -euo pipefail
count="${1:-2000}"
cli="$(realpath "${2:-build/bench/tools/quillet-cli}")"
runs="${3:-5}"
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../shared/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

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
# The corpus is read-only; copies that a save would refuse would time the refusal.
chmod -R u+w "$work/scan"
saves=$(( count < 200 ? count : 200 ))
for ((i = 0; i < saves; i++)); do
  cp "$(printf '%s/scan/IMG_%05d.jpg' "$work" "$i")" "$(printf '%s/save/IMG_%05d.jpg' "$work" "$i")"
done
save_files=("$work"/save/*.jpg)
cc -O2 -o "$work/durable-copy" "$here/durable-copy.c"
echo "$count camera JPEGs (copies of ${#sources[@]} corpus files, $(du -sh "$work/scan" | cut -f1)), $runs paired runs"

# measure FUNCTION: runs it in this shell (a job may keep state between runs) and sets
# wall and cpu to its seconds (CPU: user + sys, children included).
measure() {
  local TIMEFORMAT='%R %U %S' user sys
  { time { "$1" >/dev/null 2>&1 || true; }; } 2>"$work/times"
  read -r wall user sys <"$work/times"
  cpu=$(echo "$user + $sys" | bc -l)
}

# paired LABEL FUNCTION_A FUNCTION_B: runs A and B in turn, once unmeasured, then $runs times.
paired() {
  local label="$1" a="$2" b="$3" wa=() wb=() ca=() cb=() rw=() rc=() i wall cpu
  grep -qE -- "${BENCH_ROWS:-.}" <<<"$label" || return 0
  "$a" >/dev/null 2>&1 || true; "$b" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; i++)); do
    measure "$a"; wa+=("$wall"); ca+=("$cpu")
    measure "$b"; wb+=("$wall"); cb+=("$cpu")
    rw+=("$(echo "${wa[i]} / ${wb[i]}" | bc -l)")
    # Times are counted in milliseconds: a rival below that would divide by zero.
    rc+=("$(echo "${ca[i]} / (${cb[i]} + 0.0005)" | bc -l)")
  done
  printf '%-54s %8.1f %8.1f %6.2fx  %8.1f %8.1f %6.2fx\n' "$label" \
    "$(median "${wa[@]}" | awk '{print $1 * 1000}')" "$(median "${wb[@]}" | awk '{print $1 * 1000}')" \
    "$(median "${rw[@]}")" \
    "$(median "${ca[@]}" | awk '{print $1 * 1000}')" "$(median "${cb[@]}" | awk '{print $1 * 1000}')" \
    "$(median "${rc[@]}")"
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

q_list() { "$cli" list "$work/scan"; }
jhead_scan() { jhead "$work"/scan/*.jpg; }
read64k() { find "$work/scan" -name '*.jpg' -print0 | xargs -0 -n 256 head -q -c 65536; }
exiv2_scan() { exiv2 -q -Pv -g Exif.Photo.DateTimeOriginal -g Exif.Image.Orientation "$work"/scan/*.jpg; }
exiftool_scan() { exiftool -q -fast2 -DateTimeOriginal -Orientation "$work/scan"; }
q_settime_each() { local f; for f in "${save_files[@]}"; do "$cli" settime "$f" "2016-07-01 10:00:00"; done; }
copy_each() { local f; for f in "${save_files[@]}"; do "$work/durable-copy" "$f"; done; }
q_settime_all() { "$cli" settime "${save_files[@]}" "2016-07-01 10:00:00"; }
copy_all() { "$work/durable-copy" "${save_files[@]}"; }
exiv2_settime_all() {
  exiv2 -q -M"set Exif.Image.DateTime Ascii 2016:07:01 10:00:00" \
    -M"set Exif.Photo.DateTimeOriginal Ascii 2016:07:01 10:00:00" mo "${save_files[@]}"
}
exiftool_settime_all() {
  exiftool -q -overwrite_original -ModifyDate='2016:07:01 10:00:00' \
    -DateTimeOriginal='2016:07:01 10:00:00' -FileModifyDate='2016:07:01 10:00:00' "${save_files[@]}"
}

q_help() { local i; for ((i = 0; i < 100; i++)); do "$cli" --help; done; }
jhead_help() { local i; for ((i = 0; i < 100; i++)); do jhead -h; done; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-54s %8s %8s %7s  %8s %8s %7s\n' "job: quillet-cli / rival (median ms, ratio)" \
  "wall q" "wall r" "ratio" "cpu q" "cpu r" "ratio"
paired "--help, 100 starts / jhead -h" q_help jhead_help
paired "list FOLDER ($count photos) / jhead *.jpg" q_list jhead_scan
paired "list FOLDER ($count photos) / 64 KiB read of each head" q_list read64k
paired "list FOLDER ($count photos) / exiv2 -g" q_list exiv2_scan
paired "list FOLDER ($count photos) / exiftool -fast2" q_list exiftool_scan
paired "settime, one process per file ($saves) / durable copy" q_settime_each copy_each
paired "settime of $saves files in one call / durable copy" q_settime_all copy_all
paired "settime of $saves files in one call / exiv2 mo" q_settime_all exiv2_settime_all
paired "settime of $saves files in one call / exiftool" q_settime_all exiftool_settime_all

convert "${sources[0]}" -resize '6000x4000!' -quality 92 "$work/big.jpg"
q_preview() { "$cli" preview "$work/big.jpg" "$work/q.png"; }
djpeg_preview() { djpeg -scale 1/8 "$work/big.jpg" | pnmtopng > "$work/d.png"; }
paired "preview of a 6000x4000 JPEG / djpeg -scale 1/8 | pnmtopng" q_preview djpeg_preview

# Small pictures in a shuffled name order: hard links of one small camera JPEG.
small="$(ls -S "${sources[@]}" | tail -1)"
make_names() { # FOLDER COUNT
  mkdir -p "$1"
  python3 - "$1" "$2" "$small" <<'PY'
import os, random, sys
folder, count, source = sys.argv[1], int(sys.argv[2]), sys.argv[3]
numbers = list(range(count))
random.Random(21).shuffle(numbers)
for i, n in enumerate(numbers):
    os.link(source, os.path.join(folder, ("Urlaub %d.jpg" if i % 3 else "urlaub %d.JPG") % n))
PY
}
make_names "$work/n2k" 2000
make_names "$work/n20k" 20000
q_sort_2k() { "$cli" list --sort name "$work/n2k"; }
q_sort_20k() { "$cli" list --sort name "$work/n20k"; }
paired "list --sort name, 20,000 / 2,000 pictures (linear: 10x)" q_sort_20k q_sort_2k

# Each run renames to the other of two patterns, so every run moves every file.
pattern=A
q_rename() {
  pattern=$([ "$pattern" = A ] && echo B || echo A)
  XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" "$cli" rename --sort name --pattern "Bild$pattern 00001" "$work/n20k"
}
# Both passes of a renaming as bare os.rename calls over every file of folder $1.
bare_renames_of() {
  python3 - "$1" <<'PY'
import os, sys
folder = sys.argv[1]
names = sorted(os.listdir(folder))
for i, name in enumerate(names):
    os.rename(os.path.join(folder, name), os.path.join(folder, "$%%%05d" % i))
for i, name in enumerate(names):
    os.rename(os.path.join(folder, "$%%%05d" % i), os.path.join(folder, name))
PY
}
bare_renames() { bare_renames_of "$work/n20k"; }
paired "rename --sort name of 20,000 files / bare renames" q_rename bare_renames

# Names from the capture time and the camera: every copy of the one photo has the same
# time, so the names are made unique by the copy number, the slowest case of the fields.
fields_pattern=A
q_rename_fields() {
  fields_pattern=$([ "$fields_pattern" = A ] && echo B || echo A)
  XDG_STATE_HOME="$work/state" "$cli" rename --sort time \
    --pattern "{Datum} {Zeit} {Kamera} $fields_pattern" "$work/n20k"
}
paired "rename '{Datum} {Zeit} {Kamera}' of 20,000 files / bare renames (goal: 2x)" q_rename_fields bare_renames

# The same pictures, each with a RAW file beside it that numbering takes along.
cp -al "$work/n20k" "$work/g20k"
for f in "$work"/g20k/*; do ln "$small" "${f%.*}.CR2"; done
group_pattern=A
q_rename_groups() {
  group_pattern=$([ "$group_pattern" = A ] && echo B || echo A)
  XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" "$cli" rename --sort name --pattern "Bild$group_pattern 00001" "$work/g20k"
}
bare_renames_groups() { bare_renames_of "$work/g20k"; }
paired "rename of 20,000 pictures + 20,000 companions / bare renames of 40,000" q_rename_groups bare_renames_groups
# ---- The desktop's thumbnails of the N photos, made into an empty cache each run.
if command -v vipsthumbnail >/dev/null; then
  q_thumbnails() { rm -rf "$work/cache"; XDG_CACHE_HOME="$work/cache" "$cli" thumbnails "$work/scan"; }
  vips_thumbnails() {
    rm -rf "$work/vips"; mkdir -p "$work/vips"
    vipsthumbnail -s 128 -o "$work/vips/%s.png" "$work"/scan/*.jpg
  }
  paired "thumbnails FOLDER ($count photos) / vipsthumbnail -s 128" q_thumbnails vips_thumbnails
else
  echo "vipsthumbnail is missing (libvips-tools): the thumbnails row is skipped"
fi

# ---- Picture kinds beyond JPEG: list over N copies of each kind's corpus files (HEIC, PNG,
# WebP, TIFF) against the bare 64 KiB head read, and HEIC also against exiv2, which reads it.
formats="$corpus/formats"
if [ -d "$formats/files" ]; then
  for kind in heic png webp tiff; do
    mapfile -t kind_sources < <(python3 - "$formats/truth.json" "$formats/files" "$kind" <<'PY'
import json, os, sys
truth = json.load(open(sys.argv[1]))["files"]
for name, facts in sorted(truth.items()):
    if facts.get("kind") == sys.argv[3]:
        print(os.path.join(sys.argv[2], name))
PY
)
    [ ${#kind_sources[@]} -gt 0 ] || continue
    mkdir -p "$work/kind-$kind"
    for ((i = 0; i < count; i++)); do
      source="${kind_sources[i % ${#kind_sources[@]}]}"
      cp "$source" "$(printf '%s/kind-%s/IMG_%05d.%s' "$work" "$kind" "$i" "${source##*.}")"
    done
    kind_folder="$work/kind-$kind"
    q_list_kind() { "$cli" list "$kind_folder"; }
    read64k_kind() { find "$kind_folder" -type f -print0 | xargs -0 -n 256 head -q -c 65536; }
    exiv2_kind() { exiv2 -q -Pv -g Exif.Photo.DateTimeOriginal "$kind_folder"/*; }
    paired "list $kind ($count files) / 64 KiB read of each head" q_list_kind read64k_kind
    [ "$kind" = heic ] && paired "list $kind ($count files) / exiv2 -g" q_list_kind exiv2_kind
  done
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
