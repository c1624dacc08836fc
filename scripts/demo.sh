#!/usr/bin/env bash
# Runs tisk on the bundled samples: a private working and program directory, the sample jobs
# sent as PDF requests over the request socket, then the program ended.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out="$here/demo-out"
rm -rf "$out"
mkdir -p "$out/work" "$out/program" "$out/pdf"

"$here/scripts/prepare_samples.sh" "$out/work" "$out/program" "pdf/"

# A PDF request needs a printer to take its resolution from; a machine without one gets a
# private scheduler with a virtual PDF queue.
if ! lpstat -a >/dev/null 2>&1 || [ -z "$(lpstat -a 2>/dev/null)" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    eval "$("$here/tests/support/cups.sh" start)"
    trap '"$here/tests/support/cups.sh" stop "$TISK_CUPS_DIR" >/dev/null 2>&1 || true' EXIT
  else
    echo "demo: no printer is installed; add one (a PDF request needs a printer)" >&2
    exit 1
  fi
fi

cd "$out"
export TISK_WORK_DIR="$out/work" TISK_PROGRAM_DIR="$out/program" TISK_UNATTENDED=1
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$out/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
"$build/tisk" demo 0 2>"$out/tisk.log" &
pid=$!
for _ in $(seq 100); do [ -S "$out/work/TMolForm.sock" ] && break; sleep 0.1; done

# One request at a time: a request that arrives before the queue's timer has fired replaces the
# job queued before it, as the host expects.
for job in FAKTURA DODACI; do
  "$build/tisk-send" 6 "$job"
  for _ in $(seq 600); do
    [ -e "$out/work/$job.TXT" ] || break
    sleep 0.1
  done
done
"$build/tisk-send" 3 || true
wait "$pid" || true

cat "$out/tisk.log" >&2
echo "PDF files written:"
ls -1 "$out"/pdf/*.PDF | sed 's/^/  /'
