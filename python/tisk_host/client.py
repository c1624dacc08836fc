"""The request socket of a running tisk, and the results of its jobs."""

import enum
import os
import socket
import struct
import time

from .records import cp1250

# One request: three little-endian u32 (the code, the sender's window, the payload's length)
# and the payload; the answer is one u32 0 once the request has been handled.
HEADER = struct.Struct('<III')
ANSWER_SIZE = 4
MAX_PAYLOAD = 65536
SOCKET_NAME = 'TMolForm.sock'


class RequestCode(enum.IntEnum):
    OPEN_SETTINGS = 2
    QUIT = 3
    PRINT_ON_PRINTER = 5
    PRINT_TO_PDF = 6


class NoServer(OSError):
    """No tisk answers at the socket."""


class JobFailed(Exception):
    """The job did not print; the message is the line tisk left in <job>.ERR."""


def encode_request(code, payload=b'', window=0):
    payload = cp1250(payload)
    if len(payload) > MAX_PAYLOAD:
        raise ValueError(f'a payload holds at most {MAX_PAYLOAD} bytes')
    return HEADER.pack(int(code), window & 0xFFFFFFFF, len(payload)) + payload


def work_directory():
    """$TISK_WORK_DIR, else ~/MOLIT.PRN, as tisk finds it."""
    return os.environ.get('TISK_WORK_DIR') or os.path.join(os.path.expanduser('~'), 'MOLIT.PRN')


class Client:
    """A host's side of the socket in the working directory. `window` is the host's X11 window
    id, sent with every request (0 keeps the one tisk knows)."""

    def __init__(self, work_dir=None, window=0, socket_path=None, timeout=30.0):
        self.work_dir = work_dir or work_directory()
        self.socket_path = socket_path or os.path.join(self.work_dir, SOCKET_NAME)
        self.window = window
        self.timeout = timeout

    def send(self, code, payload=b''):
        """Sends one request and waits until tisk has handled it."""
        frame = encode_request(code, payload, self.window)
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                s.settimeout(self.timeout)
                s.connect(self.socket_path)
                s.sendall(frame)
                answer = b''
                while len(answer) < ANSWER_SIZE:
                    chunk = s.recv(ANSWER_SIZE - len(answer))
                    if not chunk:
                        break
                    answer += chunk
        except OSError as e:
            raise NoServer(f'no print manager at {self.socket_path}: {e}') from e
        if len(answer) < ANSWER_SIZE:
            raise NoServer(f'no answer from the print manager at {self.socket_path}')

    def print_job(self, job, keep_focus=False, wait=False):
        """Prints the job on the printer its record names; keep_focus: the host window is
        not brought forward after it (the name is sent with a trailing *). wait: returns once
        the job has printed (see wait)."""
        self._print(RequestCode.PRINT_ON_PRINTER, job, keep_focus, wait)

    def print_pdf(self, job, keep_focus=False, wait=False):
        """Prints the job into the PDF file its record names."""
        self._print(RequestCode.PRINT_TO_PDF, job, keep_focus, wait)

    def _print(self, code, job, keep_focus, wait):
        # Whether the text stands is seen before the request: once it has gone after the
        # answer, the job printed.
        stood = os.path.exists(self.job_path(job, '.TXT'))
        self.send(code, cp1250(job) + (b'*' if keep_focus else b''))
        if wait:
            self.wait(job, text_stood=stood)

    def open_settings(self, job):
        self.send(RequestCode.OPEN_SETTINGS, job)

    def quit(self):
        self.send(RequestCode.QUIT)

    def job_path(self, job, extension):
        return os.path.join(self.work_dir, job + extension)

    def wait(self, job, timeout=None, text_stood=True):
        """Waits for the job's result after its request was answered: printed once its .TXT
        has gone (text_stood: it stood when the request was sent; a text that never stood is no
        result, tisk then leaves an .ERR). A <job>.ERR, the one-line result a failed job leaves,
        raises JobFailed with its line. TimeoutError when neither happens in time."""
        deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
        text, error = self.job_path(job, '.TXT'), self.job_path(job, '.ERR')
        while time.monotonic() < deadline:
            if os.path.exists(error):
                with open(error, 'rb') as f:
                    raise JobFailed(f.read().decode('cp1250', 'replace').strip())
            if os.path.exists(text):
                text_stood = True
            elif text_stood:
                return
            time.sleep(0.05)
        raise TimeoutError(f'job {job} still queued after the timeout')
