#!/usr/bin/env bash
# Renders a 1,000-page job of invoice pages into a PDF and compares pages per second, PDF bytes
# per page and peak memory with the same pages as plain text through enscript | ps2pdf.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
pages=${TISK_BENCH_PAGES:-1000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/work" "$out/program" "$out/pdf"
"$here/scripts/prepare_samples.sh" "$out/work" "$out/program" "pdf/"

# One job of $pages invoice pages: the first sample page again and again.
first_page=$(awk '/\{ESC\}P1/{print; exit} {print}' "$here/samples/jobs/FAKTURA.txt.in")
for _ in $(seq "$pages"); do printf '%s\n' "$first_page"; done >"$out/bench.txt.in"
{ grep -v -E '^(QrFileName|PdfFileName)' "$here/samples/jobs/FAKTURA.cfg.txt"
  echo "PdfFileName = BENCH.PDF"; echo "PdfFolder = pdf/"; } >"$out/bench.cfg.txt"
python3 "$here/scripts/make_job.py" job "$out/bench.cfg.txt" "$out/bench.txt.in" "$out/work" BENCH

if ! lpstat -a >/dev/null 2>&1 || [ -z "$(lpstat -a 2>/dev/null)" ]; then
  eval "$("$here/tests/support/cups.sh" start)"
  trap '"$here/tests/support/cups.sh" stop "$TISK_CUPS_DIR" >/dev/null 2>&1 || true; rm -rf "$out"' EXIT
fi

cd "$out"
export TISK_WORK_DIR="$out/work" TISK_PROGRAM_DIR="$out/program" TISK_UNATTENDED=1
export QT_QPA_PLATFORM=offscreen
/usr/bin/time -f '%e %M' -o "$out/tisk.time" "$build/tisk" bench 0 2>"$out/tisk.log" &
for _ in $(seq 100); do [ -S "$out/work/TMolForm.sock" ] && break; sleep 0.1; done
start=$(date +%s.%N)
"$build/tisk-send" 6 BENCH
while [ -e "$out/work/BENCH.TXT" ] || [ ! -e "$out/pdf/BENCH.PDF" ]; do sleep 0.05; done
end=$(date +%s.%N)
"$build/tisk-send" 3 || true
wait
read -r _ tisk_kb <"$out/tisk.time"
tisk_s=$(echo "$end - $start" | bc -l)
tisk_bytes=$(stat -c %s "$out/pdf/BENCH.PDF")

# The same pages as plain text: escape sequences and box codes dropped.
python3 - "$out/work" <<'PY' >"$out/plain.txt"
import re, sys
src = open(sys.argv[1] + '/../bench.txt.in', encoding='utf-8').read()
src = re.sub(r'\{ESC\}(P1)', '\f', src)
src = re.sub(r'\{ESC\}(V.|B.|K.|r|x|I\d{3}|AC|E..|D....|f.{12}.|GC)', '', src)
src = re.sub(r'\{#..\}|\{field:\d+:([^}]*)\}', r'\1', src)
sys.stdout.write(src)
PY
/usr/bin/time -f '%e %M' -o "$out/plain.time" sh -c \
  "iconv -f utf-8 -t latin2 -c '$out/plain.txt' | enscript -q -X latin2 -B -f Courier9 -p - | ps2pdf - '$out/plain.pdf'"
read -r plain_s plain_kb <"$out/plain.time"
plain_bytes=$(stat -c %s "$out/plain.pdf")
plain_pages=$(pdfinfo "$out/plain.pdf" | awk '/^Pages:/{print $2}')
tisk_pages=$(pdfinfo "$out/pdf/BENCH.PDF" | awk '/^Pages:/{print $2}')

printf '%-22s %10s %12s %14s %14s\n' "" pages pages/s bytes/page "peak MiB"
printf '%-22s %10d %12.1f %14.0f %14.1f\n' "tisk PDF" "$tisk_pages" \
  "$(echo "$tisk_pages / $tisk_s" | bc -l)" "$(echo "$tisk_bytes / $tisk_pages" | bc -l)" \
  "$(echo "$tisk_kb / 1024" | bc -l)"
printf '%-22s %10d %12.1f %14.0f %14.1f\n' "enscript | ps2pdf" "$plain_pages" \
  "$(echo "$plain_pages / $plain_s" | bc -l)" "$(echo "$plain_bytes / $plain_pages" | bc -l)" \
  "$(echo "$plain_kb / 1024" | bc -l)"

"$here/bench/long_line.sh" "$build"
