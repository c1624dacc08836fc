#!/usr/bin/env bash
# Peak memory of jobs whose one line is long (a host that writes no line ends), printed into a
# PDF: 20 MB and 1 GB by default; fails when one passes 100 MiB.
#   bench/long_line.sh [BUILD_DIR]
# TISK_BENCH_LINE_MB ("20 1024") changes the sizes.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
read -r -a sizes <<<"${TISK_BENCH_LINE_MB:-20 1024}"
limit_mib=100
source "$here/bench/bench_env.sh"

printf '%-34s %12s %14s\n' "" seconds "peak MiB"
for mb in "${sizes[@]}"; do
  printf 'CharsPerLine = 80\nLinesPerPage = 60\nPdfFolder = %s/pdf/\nPdfFileName = LINE.PDF\n' \
    "$out" >"$out/line.cfg.txt"
  python3 "$here/scripts/make_job.py" cfg "$out/line.cfg.txt" "$out/work/LINE.CFG"
  # Words and escape sequences, no line end until the page end at the very end.
  python3 - "$out/work/LINE.TXT" "$mb" <<'PY'
import sys
chunk = b'Polozka \x1bB1tucne\x1bB0 a dalsi text ' * 1024
with open(sys.argv[1], 'wb') as f:
    left = int(sys.argv[2]) * 1024 * 1024
    while left > 0:
        f.write(chunk[:left])
        left -= len(chunk)
    f.write(b'\x1bP1\r\n')
PY
  read -r seconds mib pages < <(print_job LINE 600)
  printf '%-34s %12.2f %14.1f\n' "tisk, one line of $mb MB" "$seconds" "$mib"
  [ "$pages" = 1 ] || { echo "long_line: expected 1 page, got $pages" >&2; exit 1; }
  if [ "$(echo "$mib > $limit_mib" | bc -l)" = 1 ]; then
    echo "long_line: peak memory $mib MiB is over $limit_mib MiB" >&2
    exit 1
  fi
  rm -f "$out/pdf/LINE.PDF"
done
