#!/bin/sh
# A private CUPS scheduler for tests, listening only on a Unix socket in its own temp dir.
#
#   eval "$(tests/support/cups.sh start)"   # exports CUPS_SERVER and TISK_CUPS_DIR
#   lp -d tisk-pdf file.pdf                 # jobs land in $TISK_CUPS_DIR/out/<queue>.pdf
#   tests/support/cups.sh stop "$TISK_CUPS_DIR"
#
# Faults for tests, on a running harness:
#   cups.sh reject DIR QUEUE   the queue refuses new jobs (cupsreject)
#   cups.sh freeze DIR         the scheduler stops answering (SIGSTOP); `thaw DIR` resumes it
#   cups.sh kill DIR           the scheduler dies (SIGKILL), leaving its socket file
#
# Two queues: "tisk-pdf" (the default destination) and "tisk-second", both with the generic
# PDF printer driver on A4 paper, writing each job's PDF over their file in out/. Completed
# jobs are kept in the history (lpstat -W completed). No network, no browsing.
#
# `start` prints the export lines and a "# stop:" line with the command that ends it.
# Exit 77 (a test skip) when not root or when cupsd is not installed; 1 on other failures.

set -u

CUPSD=${CUPSD:-/usr/sbin/cupsd}
PPD=${TISK_CUPS_PPD:-/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd}

fail() {
    echo "cups.sh: $*" >&2
    exit 1
}

stop() {
    dir=$1
    [ -n "$dir" ] && [ -f "$dir/.tisk-cups" ] || fail "not a harness dir: $dir"
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        kill -CONT "$pid" 2>/dev/null
        kill "$pid" 2>/dev/null
        # cupsd finishes its state files on TERM; give it a moment before removing them.
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do
            sleep 0.1
            i=$((i + 1))
        done
        kill -9 "$pid" 2>/dev/null
    fi
    rm -rf "$dir"
}

start() {
    [ "$(id -u)" = 0 ] || { echo "cups.sh: needs root" >&2; exit 77; }
    [ -x "$CUPSD" ] || { echo "cups.sh: no cupsd" >&2; exit 77; }
    command -v lpadmin >/dev/null && command -v lpstat >/dev/null ||
        { echo "cups.sh: no CUPS client tools" >&2; exit 77; }
    [ -r "$PPD" ] || { echo "cups.sh: no PPD $PPD" >&2; exit 77; }

    dir=$(mktemp -d /tmp/tisk-cups.XXXXXX) || fail "no temp dir"
    touch "$dir/.tisk-cups"
    # Filters run as the lp user and must reach the spool and temp dirs.
    chmod 755 "$dir"
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state/certs" "$dir/log" "$dir/out"
    chgrp lp "$dir/spool" "$dir/spool/tmp" "$dir/cache" 2>/dev/null
    chmod 1777 "$dir/spool/tmp"
    chmod 710 "$dir/spool"
    sock=$dir/cups.sock

    cat >"$dir/etc/cupsd.conf" <<EOF
Listen $sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel warn
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
Sandboxing Relaxed
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF

    setsid "$CUPSD" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        </dev/null >>"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"

    i=0
    until lpstat -h "$sock" -r 2>/dev/null | grep -q "is running"; do
        i=$((i + 1))
        if [ $i -gt 100 ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2
            stop "$dir"
            fail "scheduler did not start"
        fi
        sleep 0.05
    done

    for q in tisk-pdf tisk-second; do
        lpadmin -h "$sock" -p "$q" -E -v "file://$dir/out/$q.pdf" -P "$PPD" -o PageSize=A4 \
            -o media-default=iso_a4_210x297mm \
            2>&1 | grep -v deprecated >&2
        lpstat -h "$sock" -v "$q" >/dev/null 2>&1 || { stop "$dir"; fail "lpadmin $q failed"; }
    done
    lpadmin -h "$sock" -d tisk-pdf || { stop "$dir"; fail "no default destination"; }

    echo "export CUPS_SERVER=$sock"
    echo "export TISK_CUPS_DIR=$dir"
    echo "# stop: $0 stop $dir"
}

signal() {
    dir=$1
    [ -n "$dir" ] && [ -f "$dir/.tisk-cups" ] && [ -f "$dir/cupsd.pid" ] ||
        fail "not a running harness: $dir"
    kill "-$2" "$(cat "$dir/cupsd.pid")"
}

case ${1:-} in
    start) start ;;
    stop) stop "${2:-}" ;;
    reject)
        [ -f "${2:-}/.tisk-cups" ] || fail "not a harness dir: ${2:-}"
        cupsreject -h "$2/cups.sock" "${3:-}"
        ;;
    freeze) signal "${2:-}" STOP ;;
    thaw) signal "${2:-}" CONT ;;
    kill) signal "${2:-}" KILL ;;
    *)
        echo "usage: $0 start | stop DIR | reject DIR QUEUE | freeze DIR | thaw DIR | kill DIR" >&2
        exit 2
        ;;
esac
