#!/usr/bin/env python3
"""Sends print requests to a running tisk and times each job from request to finished file.

  job_client.py SOCKET CODE JOB TARGET [--from DIR --work DIR] [--runs N]

Each run: with --from, the job's .TXT and .CFG (and its .QR, when DIR has one) are copied from
DIR into the working directory first (tisk deletes them when it has printed the job); TARGET is removed; the request is sent
over the request socket; then the run lasts until TARGET exists (the PDF is renamed into place
only when it is complete). One line a run: the seconds it took.
"""
import argparse
import os
import shutil
import socket
import struct
import sys
import time


def request(path, code, payload):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(path)
        s.sendall(struct.pack('<III', code, 0, len(payload)) + payload)
        answer = b''
        while len(answer) < 4:
            chunk = s.recv(4 - len(answer))
            if not chunk:
                raise SystemExit('job_client: no answer from ' + path)
            answer += chunk


def main():
    p = argparse.ArgumentParser()
    p.add_argument('socket')
    p.add_argument('code', type=int)
    p.add_argument('job')
    p.add_argument('target')
    p.add_argument('--from', dest='source')
    p.add_argument('--work')
    p.add_argument('--runs', type=int, default=1)
    p.add_argument('--timeout', type=float, default=600)
    a = p.parse_args()
    for _ in range(a.runs):
        if a.source:
            for ext in ('.TXT', '.CFG', '.QR'):
                if ext != '.QR' or os.path.exists(os.path.join(a.source, a.job + ext)):
                    shutil.copyfile(os.path.join(a.source, a.job + ext),
                                    os.path.join(a.work, a.job + ext))
        if os.path.exists(a.target):
            os.remove(a.target)
        start = time.monotonic()
        request(a.socket, a.code, a.job.encode('cp1250'))
        while not os.path.exists(a.target):
            if time.monotonic() - start > a.timeout:
                raise SystemExit('job_client: ' + a.target + ' did not appear')
            time.sleep(0.0005)
        print('%.6f' % (time.monotonic() - start), flush=True)
        # The next request must not arrive while the job still cleans up its files.
        if a.source:
            while any(os.path.exists(os.path.join(a.work, a.job + ext)) for ext in ('.TXT', '.CFG')):
                time.sleep(0.0005)


if __name__ == '__main__':
    sys.exit(main())
