#!/usr/bin/env bash
# Seconds and peak memory of pages of many short lines before their one page end (bold words,
# a shading band and an underline every few lines, an origin shift now and then), each printed
# into a PDF by a fresh tisk: the memory must not grow with the lines a page cannot show. Fails
# when the page of the most lines passes 300 MiB.
#   bench/long_page.sh [BUILD_DIR]
# TISK_BENCH_PAGE_LINES ("1000000 5000000") and TISK_BENCH_TIMEOUT (seconds a job may take,
# 1200) change the sizes.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
read -r -a page_lines <<<"${TISK_BENCH_PAGE_LINES:-1000000 5000000}"
timeout=${TISK_BENCH_TIMEOUT:-1200}
limit_mib=300
source "$here/bench/bench_env.sh"

printf '%-34s %12s %14s\n' "" seconds "peak MiB"
mib=0
for i in "${!page_lines[@]}"; do
  n=${page_lines[$i]}
  name=PAGE$i
  printf 'CharsPerLine = 80\nLinesPerPage = 60\nPdfFolder = %s/pdf/\nPdfFileName = %s.PDF\n' \
    "$out" "$name" >"$out/$name.cfg.txt"
  python3 "$here/scripts/make_job.py" cfg "$out/$name.cfg.txt" "$out/work/$name.CFG"
  python3 - "$out/work/$name.TXT" "$n" <<'PY'
import sys
n = int(sys.argv[2])
with open(sys.argv[1], 'wb') as f:
    for i in range(n):
        line = b'Polozka %07d \x1bB1tucne\x1bB0 a dalsi text %5d,%02d' % (i, i % 99991, i % 100)
        if i % 7 == 0:
            line = b'\x1bI040' + line
        if i % 11 == 0:
            line = b'\x1bU1' + line + b'\x1bU0'
        if i % 1000 == 0:
            line += b'\x1bR%03d%03d' % (i % 10, i % 5)
        f.write(line + b'\r\n')
    f.write(b'\x1bP1\r\n')
PY
  read -r seconds mib pages < <(print_job "$name" "$timeout")
  [ "$pages" = 1 ] || { echo "long_page: expected 1 page of $n lines, got $pages" >&2; exit 1; }
  printf '%-34s %12.2f %14.1f\n' "tisk, $n lines on one page" "$seconds" "$mib"
  rm -f "$out/pdf/$name.PDF"
done
if [ "$(echo "$mib > $limit_mib" | bc -l)" = 1 ]; then
  echo "long_page: peak memory $mib MiB is over $limit_mib MiB" >&2
  exit 1
fi
