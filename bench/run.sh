#!/usr/bin/env bash
# The PDF bench: a job of invoice pages printed into a PDF by tisk, and the same pages as plain
# text by the text-to-PDF converters Debian ships (cups-filters texttopdf, enscript | ps2pdf,
# paps | ps2pdf), all in one run on the same machine. For each: pages per second, PDF bytes per
# page and peak memory (the largest process), and their ratios to tisk; then tisk alone on a long
# job (memory must stay flat) and the latency of a one-page job from request to renamed PDF (the
# program's 50 ms queue timer included), median of several; then jobs of one long line and pages
# of millions of lines (bench/long_line.sh, bench/long_page.sh); last, how well the faces that
# stand in for the font sets' faces fit the character grid (bench/face_fit.cpp).
#
#   bench/run.sh [BUILD_DIR]
# TISK_BENCH_PAGES (1000), TISK_BENCH_LONG_PAGES (10000), TISK_BENCH_RUNS (15) change the sizes.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
pages=${TISK_BENCH_PAGES:-1000}
long_pages=${TISK_BENCH_LONG_PAGES:-10000}
runs=${TISK_BENCH_RUNS:-15}
source "$here/bench/bench_env.sh"
mkdir -p "$out/jobs"
"$here/scripts/prepare_samples.sh" "$out/work" "$out/program" "pdf/"
rm -f "$out"/work/*.TXT "$out"/work/*.CFG "$out"/work/*.QR

# A job of N invoice pages: the first sample page again and again, without its QR list.
first_page=$(awk '/\{ESC\}P1/{print; exit} {print}' "$here/samples/jobs/FAKTURA.txt.in")
make_job() {  # NAME PAGES
  local name=$1 n=$2
  for _ in $(seq "$n"); do printf '%s\n' "$first_page"; done >"$out/$name.txt.in"
  { grep -v -E '^(QrFileName|PdfFileName)' "$here/samples/jobs/FAKTURA.cfg.txt"
    echo "PdfFileName = $name.PDF"; echo "PdfFolder = pdf/"; } >"$out/$name.cfg.txt"
  python3 "$here/scripts/make_job.py" job "$out/$name.cfg.txt" "$out/$name.txt.in" "$out/jobs" "$name"
}
make_job BENCH "$pages"
make_job LONG "$long_pages"
make_job ONE 1

cd "$out"
socket="$out/work/TMolForm.sock"
client=("python3" "$here/bench/job_client.py" "$socket" 6)

# Starts tisk under time(1), which writes "seconds peak-KiB" into $out/$1.time.
start_tisk() {
  rm -f "$socket"
  /usr/bin/time -f '%e %M' -o "$out/$1.time" "$build/tisk" bench 0 2>"$out/$1.log" &
  tisk_pid=$!
  for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.05; done
  [ -S "$socket" ] || { cat "$out/$1.log" >&2; echo "bench: tisk did not start" >&2; exit 1; }
}
stop_tisk() {
  "$build/tisk-send" 3 --socket "$socket" >/dev/null || true
  wait "$tisk_pid"
}
peak_kib() { read -r _ kib <"$out/$1.time"; echo "$kib"; }
pdf_pages() { pdfinfo "$1" | awk '/^Pages:/{print $2}'; }

# One whole job in a fresh process: seconds from request to renamed PDF, pages, bytes, peak.
tisk_job() {  # NAME
  start_tisk "$1"
  local seconds
  seconds=$("${client[@]}" "$1" "$out/pdf/$1.PDF" --from "$out/jobs" --work "$out/work")
  stop_tisk
  echo "$seconds $(pdf_pages "$out/pdf/$1.PDF") $(stat -c %s "$out/pdf/$1.PDF") $(peak_kib "$1")"
}
read -r tisk_s tisk_pages tisk_bytes tisk_kib < <(tisk_job BENCH)

# The same pages as plain text: escape sequences and box codes dropped, page ends as form feeds.
python3 - "$out/BENCH.txt.in" <<'PY' >"$out/plain.txt"
import re, sys
src = open(sys.argv[1], encoding='utf-8').read()
src = re.sub(r'\{ESC\}(P1)', '\f', src)
src = re.sub(r'\{ESC\}(V.|B.|K.|r|x|I\d{3}|AC|E..|D....|f.{12}.|GC)', '', src)
src = re.sub(r'\{#..\}|\{field:\d+:([^}]*)\}', r'\1', src)
sys.stdout.write(src)
PY
peer() {  # NAME COMMAND: the command writes $out/NAME.pdf
  /usr/bin/time -f '%e %M' -o "$out/$1.time" sh -c "$2" 2>"$out/$1.log"
  local seconds kib
  read -r seconds kib <"$out/$1.time"
  echo "$seconds $(pdf_pages "$out/$1.pdf") $(stat -c %s "$out/$1.pdf") $kib"
}
read -r tt_s tt_pages tt_bytes tt_kib < <(peer texttopdf \
  "PPD=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd CHARSET=utf-8 \
   CONTENT_TYPE=text/plain /usr/lib/cups/filter/texttopdf 1 bench bench 1 PageSize=A4 \
   '$out/plain.txt' >'$out/texttopdf.pdf'")
read -r en_s en_pages en_bytes en_kib < <(peer enscript \
  "iconv -f utf-8 -t latin2 -c '$out/plain.txt' | enscript -q -X latin2 -B -f Courier9 -p - |
   ps2pdf - '$out/enscript.pdf'")
read -r pa_s pa_pages pa_bytes pa_kib < <(peer paps \
  "paps --font='Monospace 9' '$out/plain.txt' | ps2pdf - '$out/paps.pdf'")

read -r long_s long_pages_done long_bytes long_kib < <(tisk_job LONG)

start_tisk ONE
mapfile -t latencies < <("${client[@]}" ONE "$out/pdf/ONE.PDF" --from "$out/jobs" \
  --work "$out/work" --runs "$runs")
stop_tisk

python3 - "$tisk_s" "$tisk_pages" "$tisk_bytes" "$tisk_kib" \
  "$tt_s" "$tt_pages" "$tt_bytes" "$tt_kib" "$en_s" "$en_pages" "$en_bytes" "$en_kib" \
  "$pa_s" "$pa_pages" "$pa_bytes" "$pa_kib" \
  "$long_s" "$long_pages_done" "$long_bytes" "$long_kib" "${latencies[@]}" <<'PY'
import statistics, sys
v = sys.argv[1:]
rows = [('tisk', v[0:4]), ('cups-filters texttopdf', v[4:8]), ('enscript | ps2pdf', v[8:12]),
        ('paps | ps2pdf', v[12:16])]
def figures(r):
    s, p, b, k = float(r[0]), int(r[1]), int(r[2]), int(r[3])
    return p, p / s, b / p, k / 1024
base = figures(rows[0][1])
print('%-24s %7s %10s %11s %9s %12s %12s' % ('', 'pages', 'pages/s', 'bytes/page', 'peak MiB',
                                              'speed/tisk', 'size/tisk'))
for name, r in rows:
    p, pps, bpp, mib = figures(r)
    print('%-24s %7d %10.1f %11.0f %9.1f %12.2f %12.2f' % (name, p, pps, bpp, mib,
                                                          pps / base[1], bpp / base[2]))
for name, r in rows[1:]:
    print('tisk is %.2f times as fast as %s' % (base[1] / figures(r)[1], name))
p, pps, bpp, mib = figures(v[16:20])
print('%-24s %7d %10.1f %11.0f %9.1f' % ('tisk, long job', p, pps, bpp, mib))
lat = sorted(float(x) * 1000 for x in v[20:])
print('one-page job, request to renamed PDF: median %.1f ms (min %.1f, max %.1f, %d runs)' % (
    statistics.median(lat), lat[0], lat[-1], len(lat)))
PY

"$here/bench/long_line.sh" "$build"
"$here/bench/long_page.sh" "$build"

# How well the stand-in faces fit the character grid, on the Czech corpus.
cmake --build "$build" --target face_fit >/dev/null
"$build/face_fit" "$here/bench/data/czech_documents.txt" "$build/fontconfig/tisk-fonts.conf"
