#!/usr/bin/env bash
# Runs tisk on the bundled samples as a host would: a private working and program directory, the
# sample jobs written and sent as PDF requests through tisk_host, then the program ended.
#   demo.sh [BUILD_DIR [OUT_DIR]]   (OUT_DIR defaults to demo-out/ in the source tree)
# OUT_DIR/jobs keeps a copy of the jobs, which tisk removes from the working directory once
# printed: tisk-render OUT_DIR/jobs/FAKTURA --program OUT_DIR/program draws one again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-$here/demo-out}
rm -rf "$out"
mkdir -p "$out/work" "$out/program" "$out/pdf"
out=$(cd "$out" && pwd)

"$here/scripts/prepare_samples.sh" "$out/work" "$out/program" "pdf/"
mkdir -p "$out/jobs"
cp "$out"/work/*.TXT "$out"/work/*.CFG "$out"/work/*.QR "$out/jobs/"

# A PDF request needs a printer to take its resolution from; a machine without one gets a
# private scheduler with a virtual PDF queue.
if ! lpstat -a >/dev/null 2>&1 || [ -z "$(lpstat -a 2>/dev/null)" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    eval "$("$here/tests/support/cups.sh" start)"
    trap '"$here/tests/support/cups.sh" stop "$TISK_CUPS_DIR" >/dev/null 2>&1 || true' EXIT
  else
    echo "demo: no printer is installed; add one (a PDF request needs a printer)," \
      "or see the pages without one: $build/tisk-render $out/work/FAKTURA" >&2
    exit 1
  fi
fi

cd "$out"
export TISK_WORK_DIR="$out/work" TISK_PROGRAM_DIR="$out/program" TISK_UNATTENDED=1
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$out/runtime"
export PYTHONPATH="$here/python${PYTHONPATH:+:$PYTHONPATH}"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
"$build/tisk" demo 0 2>"$out/tisk.log" &
pid=$!
for _ in $(seq 100); do [ -S "$out/work/TMolForm.sock" ] && break; sleep 0.1; done

# One request at a time: each job is sent once the one before it has printed.
for job in FAKTURA DODACI; do
  python3 -m tisk_host send pdf "$job" --wait
done
python3 -m tisk_host send quit || true
wait "$pid" || true

cat "$out/tisk.log" >&2
echo "PDF files written:"
ls -1 "$out"/pdf/*.PDF | sed 's/^/  /'
echo "The jobs again, without tisk: $build/tisk-render $out/jobs/FAKTURA --program $out/program"
