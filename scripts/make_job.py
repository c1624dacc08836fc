#!/usr/bin/env python3
"""The command line of tisk_host (python/tisk_host) from the source tree: job, cfg, text, qr and
definition files from readable sources, and requests (python3 -m tisk_host tells more)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'python'))
from tisk_host.__main__ import main  # noqa: E402

if __name__ == '__main__':
    main(sys.argv)
