# Sourced by the bench scripts, with $here (the source tree) and $build set: a temporary folder
# $out with work/, program/ and pdf/, removed at exit; a private scheduler when the machine has
# no printer (a PDF request takes a printer's resolution); an unattended tisk's environment over
# $out, the archive off; and print_job.
out=$(mktemp -d)
cups_dir=""
cleanup() {
  [ -z "$cups_dir" ] || "$here/tests/support/cups.sh" stop "$cups_dir" >/dev/null 2>&1 || true
  rm -rf "$out"
}
trap cleanup EXIT
mkdir -p "$out/work" "$out/program" "$out/pdf"
if ! lpstat -a >/dev/null 2>&1 || [ -z "$(lpstat -a 2>/dev/null)" ]; then
  eval "$("$here/tests/support/cups.sh" start)"
  cups_dir=$TISK_CUPS_DIR
fi
export TISK_WORK_DIR="$out/work" TISK_PROGRAM_DIR="$out/program" TISK_UNATTENDED=1
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$out/runtime"
# The archive off, whatever the user's configuration says; a row switches it on for itself.
unset TISK_ARCHIVE_DIR
export XDG_CONFIG_HOME="$out/config"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"

# print_job NAME TIMEOUT: prints the job NAME of the working directory, whose record names the
# PDF $out/pdf/NAME.PDF, in a fresh tisk under time(1), waiting at most TIMEOUT seconds for it.
# Writes "seconds peak-MiB pages".
print_job() {
  local name=$1 timeout=$2 seconds kib
  /usr/bin/time -f '%e %M' -o "$out/$name.time" "$build/tisk" bench 0 2>"$out/$name.log" &
  for _ in $(seq 100); do [ -S "$out/work/TMolForm.sock" ] && break; sleep 0.1; done
  "$build/tisk-send" -q 6 "$name" --wait --timeout "$timeout" >/dev/null ||
    cat "$out/work/$name.ERR" "$out/$name.log" >&2
  "$build/tisk-send" -q 3 >/dev/null || true
  wait
  read -r seconds kib <"$out/$name.time"
  echo "$seconds $(echo "$kib / 1024" | bc -l) $(pdfinfo "$out/pdf/$name.PDF" | awk '/^Pages:/{print $2}')"
}
