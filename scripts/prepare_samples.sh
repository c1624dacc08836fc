#!/usr/bin/env bash
# Writes the sample jobs into a working directory and the sample definitions into a program
# directory: prepare_samples.sh WORK_DIR PROGRAM_DIR PDF_FOLDER [SAMPLES_DIR]
# SAMPLES_DIR holds jobs/ and program/ as samples/ does (the default).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$1 program=$2 pdf_folder=$3 samples=${4:-$here/samples}
make_job="$here/scripts/make_job.py"
program_abs=$(cd "$program" && pwd)/

cp "$samples/program/logo.jpg" "$program/"
for def in "header:Molit hlavička.HL2" "footer:Molit patička.PA2" "stamp:Molit razítko.GP2" \
  "banner:Molit akce.BAN"; do
  src=${def%%:*} target=${def#*:}
  sed "s|{PROGRAM}|$program_abs|" "$samples/program/$src.def.txt" >"$program/$src.def.tmp"
  python3 "$make_job" definition "$program/$src.def.tmp" "$program/$target"
  rm "$program/$src.def.tmp"
done

for job in FAKTURA DODACI; do
  { cat "$samples/jobs/$job.cfg.txt"; echo "PdfFolder = $pdf_folder"; } >"$work/$job.cfg.tmp"
  python3 "$make_job" job "$work/$job.cfg.tmp" "$samples/jobs/$job.txt.in" "$work" "$job"
  rm "$work/$job.cfg.tmp"
  if [ -f "$samples/jobs/$job.qr.txt" ]; then
    python3 "$make_job" qr "$samples/jobs/$job.qr.txt" "$work/$job.QR"
  fi
done
