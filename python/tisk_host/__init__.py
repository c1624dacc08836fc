"""tisk_host: what a host of the tisk print manager needs, in Python.

  records  the binary files: the job record (.CFG), the QR list (.QR), graphic definitions,
           the printer list (MOL-WIN.OPT) and the title file beside a PDF (.NM)
  stream   the print stream (.TXT): escape sequences, box characters, code page 1250
  client   the request socket: print, print into a PDF, settings window, end; waiting for a job

docs/protocol.md and docs/formats.md in tisk's source tree describe the same interface.
"""

from .client import Client, JobFailed, NoServer, RequestCode
from .records import (EDITION_CLASSIC, EDITION_FULL, JobConfig, QrCode, encode_definition,
                      encode_job_config, encode_qr_list, read_printer_list, read_title_file,
                      real48)
from .stream import BOX_CHARACTERS, Stream, encode_text

__all__ = [
    'BOX_CHARACTERS', 'Client', 'EDITION_CLASSIC', 'EDITION_FULL', 'JobConfig', 'JobFailed',
    'NoServer', 'QrCode', 'RequestCode', 'Stream', 'encode_definition', 'encode_job_config',
    'encode_qr_list', 'encode_text', 'read_printer_list', 'read_title_file', 'real48',
]
