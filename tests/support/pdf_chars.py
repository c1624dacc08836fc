#!/usr/bin/python3
"""Prints every character pdfminer reads from a PDF, a line each: the page (from 1), the glyph's
origin in points from the page's top-left corner, and its text as hexadecimal code points.

  pdf_chars.py FILE.pdf
"""
import sys

from pdfminer.high_level import extract_pages
from pdfminer.layout import LTChar


def chars(item):
    if isinstance(item, LTChar):
        yield item
    elif hasattr(item, '__iter__'):
        for child in item:
            yield from chars(child)


for number, page in enumerate(extract_pages(sys.argv[1], laparams=None), 1):
    for ch in chars(page):
        m = ch.matrix
        print(number, '%.4f' % m[4], '%.4f' % (page.height - m[5]),
              ' '.join('%04X' % ord(c) for c in ch.get_text()))
