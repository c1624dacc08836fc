#!/usr/bin/env bash
# Peak memory of a job whose one line is 20 MB long (a host that writes no line ends), printed
# into a PDF; fails when it passes 100 MiB. Usage: bench/long_line.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
mb=${TISK_BENCH_LINE_MB:-20}
limit_mib=100
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/work" "$out/program" "$out/pdf"

printf 'CharsPerLine = 80\nLinesPerPage = 60\nPdfFolder = %s/pdf/\nPdfFileName = LINE.PDF\n' "$out" \
  >"$out/line.cfg.txt"
python3 "$here/scripts/make_job.py" cfg "$out/line.cfg.txt" "$out/work/LINE.CFG"
# Words and escape sequences, no line end until the page end at the very end.
python3 - "$out/work/LINE.TXT" "$mb" <<'PY'
import sys
chunk = b'Polozka \x1bB1tucne\x1bB0 a dalsi text ' * 64
with open(sys.argv[1], 'wb') as f:
    left = int(sys.argv[2]) * 1024 * 1024
    while left > 0:
        f.write(chunk[:left])
        left -= len(chunk)
    f.write(b'\x1bP1\r\n')
PY

if ! lpstat -a >/dev/null 2>&1 || [ -z "$(lpstat -a 2>/dev/null)" ]; then
  eval "$("$here/tests/support/cups.sh" start)"
  trap '"$here/tests/support/cups.sh" stop "$TISK_CUPS_DIR" >/dev/null 2>&1 || true; rm -rf "$out"' EXIT
fi

export TISK_WORK_DIR="$out/work" TISK_PROGRAM_DIR="$out/program" TISK_UNATTENDED=1
export QT_QPA_PLATFORM=offscreen
/usr/bin/time -f '%e %M' -o "$out/tisk.time" "$build/tisk" bench 0 2>"$out/tisk.log" &
for _ in $(seq 100); do [ -S "$out/work/TMolForm.sock" ] && break; sleep 0.1; done
"$build/tisk-send" 6 LINE --wait --timeout 120
"$build/tisk-send" 3 || true
wait
read -r seconds kib <"$out/tisk.time"
pages=$(pdfinfo "$out/pdf/LINE.PDF" | awk '/^Pages:/{print $2}')
mib=$(echo "$kib / 1024" | bc -l)
printf '%-22s %10s %12s %14s\n' "" "line MB" seconds "peak MiB"
printf '%-22s %10d %12.2f %14.1f\n' "tisk, one long line" "$mb" "$seconds" "$mib"
[ "$pages" = 1 ] || { echo "long_line: expected 1 page, got $pages" >&2; exit 1; }
if [ "$(echo "$mib > $limit_mib" | bc -l)" = 1 ]; then
  echo "long_line: peak memory $mib MiB is over $limit_mib MiB" >&2
  exit 1
fi
