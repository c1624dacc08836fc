#!/usr/bin/env bash
# Writes the sample jobs into a working directory and the sample definitions into a program
# directory: prepare_samples.sh WORK_DIR PROGRAM_DIR PDF_FOLDER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$1 program=$2 pdf_folder=$3
make_job="$here/scripts/make_job.py"
program_abs=$(cd "$program" && pwd)/

cp "$here/samples/program/logo.jpg" "$program/"
for def in "header:Molit hlavička.HL2" "footer:Molit patička.PA2" "stamp:Molit razítko.GP2" \
  "banner:Molit akce.BAN"; do
  src=${def%%:*} target=${def#*:}
  sed "s|{PROGRAM}|$program_abs|" "$here/samples/program/$src.def.txt" >"$program/$src.def.tmp"
  python3 "$make_job" definition "$program/$src.def.tmp" "$program/$target"
  rm "$program/$src.def.tmp"
done

for job in FAKTURA DODACI; do
  { cat "$here/samples/jobs/$job.cfg.txt"; echo "PdfFolder = $pdf_folder"; } >"$work/$job.cfg.tmp"
  python3 "$make_job" job "$work/$job.cfg.tmp" "$here/samples/jobs/$job.txt.in" "$work" "$job"
  rm "$work/$job.cfg.tmp"
  if [ -f "$here/samples/jobs/$job.qr.txt" ]; then
    python3 "$make_job" qr "$here/samples/jobs/$job.qr.txt" "$work/$job.QR"
  fi
done
