#!/usr/bin/env bash
# The PDF bench, in one run on one machine: a job of invoice pages printed into a PDF by tisk as
# it serves a host (resident, from the request to the renamed PDF) and by tisk-render as a whole
# process, beside the text-to-PDF converters Debian ships (cups-filters texttopdf, enscript |
# ps2pdf) given the same pages as plain text, each as a whole process; on all the CPUs the bench
# may use and on one (taskset -c 0). Then tisk alone: a long job (memory must stay flat), the
# invoice job with a QR code on every page from a list of 65,536 records beside the same job
# without them, one page of 20,000 lines, the invoice job with the archive on beside it off,
# the bounds rows (bench/long_line.sh, bench/long_page.sh)
# and the latency of a one-page job from request to renamed PDF (the program's 50 ms queue timer
# included). Every row is run several times: min, median and max. Last, how well the faces that
# stand in for the font sets' faces fit the character grid (bench/face_fit.cpp).
#
#   bench/run.sh [BUILD_DIR]
# TISK_BENCH_PAGES (1000), TISK_BENCH_LONG_PAGES (10000), TISK_BENCH_PAGE_LINES (20000),
# TISK_BENCH_QR_RECORDS (65536), TISK_BENCH_RUNS (3), TISK_BENCH_LATENCY_RUNS (30) change the
# sizes; TISK_BENCH_ONLY=invoice,long,qr,lines,archive,bounds,latency,faces runs only the rows
# named. Every row runs with the archive off but the one named so.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
pages=${TISK_BENCH_PAGES:-1000}
long_pages=${TISK_BENCH_LONG_PAGES:-10000}
page_lines=${TISK_BENCH_PAGE_LINES:-20000}
qr_records=${TISK_BENCH_QR_RECORDS:-65536}
runs=${TISK_BENCH_RUNS:-3}
latency_runs=${TISK_BENCH_LATENCY_RUNS:-30}
only=${TISK_BENCH_ONLY:-invoice,long,qr,lines,archive,bounds,latency,faces}
wanted() { [[ ",$only," == *",$1,"* ]]; }

source "$here/bench/bench_env.sh"
mkdir -p "$out/jobs"
"$here/scripts/prepare_samples.sh" "$out/work" "$out/program" "pdf/" >/dev/null
rm -f "$out"/work/*.TXT "$out"/work/*.CFG "$out"/work/*.QR
plain=$build/tisk-plain
[ -x "$plain" ] || cmake --build "$build" --target tisk-plain >/dev/null

# Jobs: N invoice pages, the first sample page again and again; with a QR list, a code on each
# page among records for pages the job does not have.
first_page=$(awk '/\{ESC\}P1/{print; exit} {print}' "$here/samples/jobs/FAKTURA.txt.in")
make_job() {  # NAME PAGES [QR_RECORDS]
  local name=$1 n=$2 qr=${3:-0}
  for _ in $(seq "$n"); do printf '%s\n' "$first_page"; done >"$out/$name.txt.in"
  { grep -v -E '^(QrFileName|PdfFileName)' "$here/samples/jobs/FAKTURA.cfg.txt"
    echo "PdfFileName = $name.PDF"; echo "PdfFolder = pdf/"
    [ "$qr" = 0 ] || echo "QrFileName = $name"; } >"$out/$name.cfg.txt"
  python3 "$here/scripts/make_job.py" job "$out/$name.cfg.txt" "$out/$name.txt.in" "$out/jobs" \
    "$name" >/dev/null
  [ "$qr" = 0 ] || PYTHONPATH="$here/python" python3 - "$out/jobs/$name.QR" "$n" "$qr" <<'PY'
import sys
from tisk_host.records import QrCode, encode_qr_list
path, pages, records = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
codes = [QrCode(66, 27, 8, 2, page, 'SPD*1.0*ACC:CZ6520100000002400123456*X-VS:%d' % page,
                'QR Platba') for page in range(1, pages + 1)]
codes += [QrCode(66, 27, 8, 2, pages + 1 + i % 30000, 'unused %d' % i)
          for i in range(records - len(codes))]
open(path, 'wb').write(encode_qr_list(codes))
PY
}
# One page of L lines: the rows of the invoice's table again and again.
make_page_job() {  # NAME LINES
  local name=$1 n=$2
  python3 - "$here/samples/jobs/FAKTURA.txt.in" "$n" >"$out/$name.txt.in" <<'PY'
import sys
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')
first = next(i for i, l in enumerate(lines) if '{ESC}P1' in l)
page = lines[:first]
rows = [l for l in page if '{#' in l] or page
n = int(sys.argv[2])
body = page[:4] + [rows[i % len(rows)] for i in range(n - 4)]
sys.stdout.write('\n'.join(body) + '\n' + lines[first] + '\n')
PY
  { grep -v -E '^(QrFileName|PdfFileName)' "$here/samples/jobs/FAKTURA.cfg.txt"
    echo "PdfFileName = $name.PDF"; echo "PdfFolder = pdf/"; } >"$out/$name.cfg.txt"
  python3 "$here/scripts/make_job.py" job "$out/$name.cfg.txt" "$out/$name.txt.in" "$out/jobs" \
    "$name" >/dev/null
}
make_job ONE 1
if wanted invoice || wanted qr || wanted archive; then make_job BENCH "$pages"; fi
if wanted long; then make_job LONG "$long_pages"; fi
if wanted qr; then make_job QRBENCH "$pages" "$qr_records"; fi
if wanted lines; then make_page_job LINES "$page_lines"; fi

cd "$out"
socket="$out/work/TMolForm.sock"
client=("python3" "$here/bench/job_client.py" "$socket" 6)
samples="$out/samples.tsv"  # row, program, seconds, pages, bytes, peak KiB: one line a run
: >"$samples"

pdf_pages() { pdfinfo "$1" | awk '/^Pages:/{print $2}'; }
sample() {  # ROW PROGRAM SECONDS PDF PEAK_KIB
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$(pdf_pages "$4")" "$(stat -c %s "$4")" \
    "$5" >>"$samples"
}

# Starts tisk (under `taskset -c 0` with PIN=1) under time(1), which writes "seconds peak-KiB"
# into $out/$1.time.
start_tisk() {
  rm -f "$socket"
  local pin=()
  [ "${PIN:-0}" = 0 ] || pin=(taskset -c 0)
  "${pin[@]}" /usr/bin/time -f '%e %M' -o "$out/$1.time" "$build/tisk" bench 0 \
    2>"$out/$1.log" &
  tisk_pid=$!
  for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.05; done
  [ -S "$socket" ] || { cat "$out/$1.log" >&2; echo "bench: tisk did not start" >&2; exit 1; }
}
stop_tisk() {
  "$build/tisk-send" -q 3 --socket "$socket" >/dev/null || true
  wait "$tisk_pid"
}
peak_kib() { read -r _ kib <"$out/$1.time"; echo "$kib"; }

# tisk as it serves a host: one process, the job requested RUNS times, each timed from request
# to renamed PDF; the peak is the process's over all of them.
tisk_row() {  # ROW JOB [RUNS]
  local row=$1 job=$2 n=${3:-$runs} seconds=()
  start_tisk "$job"
  mapfile -t seconds < <("${client[@]}" "$job" "$out/pdf/$job.PDF" --from "$out/jobs" \
    --work "$out/work" --runs "$n")
  stop_tisk
  for s in "${seconds[@]}"; do
    sample "$row" tisk "$s" "$out/pdf/$job.PDF" "$(peak_kib "$job")"
  done
}
# A whole process RUNS times: the command writes $out/$3.pdf.
process_row() {  # ROW PROGRAM NAME COMMAND
  local row=$1 program=$2 name=$3 command=$4 pin=()
  [ "${PIN:-0}" = 0 ] || pin=(taskset -c 0)
  for _ in $(seq "$runs"); do
    rm -f "$out/$name.pdf"
    local start end kib
    start=$(date +%s%N)
    "${pin[@]}" /usr/bin/time -f '%M' -o "$out/$name.time" sh -c "$command" \
      2>"$out/$name.log" || { cat "$out/$name.log" >&2; exit 1; }
    end=$(date +%s%N)
    read -r kib <"$out/$name.time"
    sample "$row" "$program" "$(echo "($end - $start) / 1000000000" | bc -l)" "$out/$name.pdf" \
      "$kib"
  done
}

# The invoice job by every program: the peers get the job's text without its escape sequences,
# box characters as box-drawing characters (texttopdf) or + - | (enscript's Latin-2).
invoice_rows() {  # ROW
  local row=$1
  tisk_row "$row" BENCH
  process_row "$row" "tisk-render" render \
    "'$build/tisk-render' '$out/jobs/BENCH' --program '$out/program' -o '$out/render.pdf'"
  process_row "$row" "cups-filters texttopdf" texttopdf \
    "PPD=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd CHARSET=utf-8 \
     CONTENT_TYPE=text/plain /usr/lib/cups/filter/texttopdf 1 bench bench 1 PageSize=A4 \
     '$out/plain.txt' >'$out/texttopdf.pdf'"
  process_row "$row" "enscript | ps2pdf" enscript \
    "iconv -f utf-8 -t latin2 -c '$out/plain-ascii.txt' | enscript -q -X latin2 -B -f Courier9 \
     -p - | ps2pdf - '$out/enscript.pdf'"
}
if wanted invoice; then
  "$plain" "$out/jobs/BENCH.TXT" >"$out/plain.txt"
  "$plain" "$out/jobs/BENCH.TXT" --ascii >"$out/plain-ascii.txt"
  invoice_rows "invoice, all CPUs ($(nproc))"
  PIN=1 invoice_rows "invoice, one CPU"
fi
if wanted long; then tisk_row "long job" LONG; fi
if wanted qr; then
  tisk_row "invoice without QR codes" BENCH
  tisk_row "invoice, QR code a page" QRBENCH
fi
if wanted lines; then tisk_row "one page of $page_lines lines" LINES; fi
# The archive on: each job also leaves its PDF/A copy and journal line; the rows above run with
# it off. Beside it the same job with it off, in the same minute.
if wanted archive; then
  tisk_row "invoice, archive off" BENCH
  TISK_ARCHIVE_DIR="$out/archive" tisk_row "invoice, archive on" BENCH
  copy=$(ls -t "$out"/archive/*/*/BENCH-*.pdf | head -1)
  copy_pages=$(pdf_pages "$copy")
  echo "archive on: $(find "$out/archive" -name 'BENCH-*.pdf' | wc -l) copies," \
    "$(wc -l <"$out/archive/journal.jsonl") journal lines; a copy (PDF/A) $copy_pages pages," \
    "$(($(stat -c %s "$copy") / copy_pages)) B/page"
fi

python3 - "$samples" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1], encoding='utf-8'):
    row, program, seconds, pages, size, kib = line.rstrip('\n').split('\t')
    rows.setdefault(row, {}).setdefault(program, []).append(
        (float(seconds), int(pages), int(size), int(kib)))
if rows:
    print('%-32s %-24s %5s %4s %27s %9s %7s %9s' % (
        '', '', 'pages', 'runs', 'pages/s min / median / max', 'B/page', 'peak MiB',
        '/texttopdf'))
for row, programs in rows.items():
    base = programs.get('cups-filters texttopdf')
    base_pps = statistics.median(p / s for s, p, _, _ in base) if base else None
    for program, runs in programs.items():
        pps = sorted(p / max(s, 1e-3) for s, p, _, _ in runs)
        median = statistics.median(pps)
        pages = runs[-1][1]
        print('%-32s %-24s %5d %4d %9.0f %7.0f %9.0f %9.0f %7.1f %9s' % (
            row, program, pages, len(runs), pps[0], median, pps[-1], runs[-1][2] / pages,
            max(k for _, _, _, k in runs) / 1024,
            '%.2f' % (median / base_pps) if base_pps else ''))
        row = ''
with_qr = rows.get('invoice, QR code a page', {}).get('tisk')
without = rows.get('invoice without QR codes', {}).get('tisk')
if with_qr and without:
    print('QR codes: %.2f times the time of the job without them (medians)' % (
        statistics.median(s for s, *_ in with_qr) / statistics.median(s for s, *_ in without)))
for row, programs in rows.items():
    if row.startswith('one page of'):
        print('%s: median %.2f s' % (row, statistics.median(s for s, *_ in programs['tisk'])))
if any('cups-filters texttopdf' in programs for programs in rows.values()):
    print('What the peers leave out: texttopdf embeds no font subset (a whole monospaced face),\n'
          'draws no graphics (header, footer, rules, shading, bar codes) and writes its pages\n'
          'uncompressed; enscript | ps2pdf has one Courier face of the PDF reader, no box\n'
          'characters (drawn as + - |) and no graphics; both set every character in one\n'
          'fixed pitch. tisk draws the job whole: its fonts subset, its text layer, its\n'
          'graphics.')
PY

# The bounds rows: tisk alone on inputs that must not make its memory grow, each a script of
# its own that prints its row and fails when the bound is passed.
if wanted bounds; then
  "$here/bench/long_line.sh" "$build"
  "$here/bench/long_page.sh" "$build"
fi

if wanted latency; then
  start_tisk ONE
  mapfile -t latencies < <("${client[@]}" ONE "$out/pdf/ONE.PDF" --from "$out/jobs" \
    --work "$out/work" --runs "$((latency_runs + 1))")
  stop_tisk
  python3 - "${latencies[@]:1}" <<'PY'
import statistics, sys
lat = sorted(float(x) * 1000 for x in sys.argv[1:])
print('one-page job, request to renamed PDF: median %.1f ms (min %.1f, max %.1f, %d warm runs)'
      % (statistics.median(lat), lat[0], lat[-1], len(lat)))
PY
fi

# How well the stand-in faces fit the character grid, on the Czech corpus.
if wanted faces; then
  cmake --build "$build" --target face_fit >/dev/null
  "$build/face_fit" "$here/bench/data/czech_documents.txt" "$build/fontconfig/tisk-fonts.conf"
fi
