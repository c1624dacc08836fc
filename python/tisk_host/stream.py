"""The print stream <job>.TXT: lines of code page 1250 text on a character grid, with escape
sequences (ESC, byte 27) for print modes, alignment, rules, barcodes and graphic elements.
Each function below returns the bytes of one sequence; docs/formats.md has the whole table."""

import re

from .records import cp1250

ESC = b'\x1b'

# The box characters of table lines, as the stream codes them (the box-drawing characters a
# source text may use for them).
BOX_CHARACTERS = {
    '│': 1, '┤': 2, '╡': 3, '┐': 4, '└': 5, '┴': 6, '┬': 7, '├': 8, '╞': 11, '═': 12,
    '╧': 14, '╤': 15, '╪': 16, '┘': 17, '┌': 18, '─': 19, '┼': 20, '■': 22, '•': 23,
}


def _flag(on):
    return b'1' if on else b'0'


def _digits(value, width):
    text = str(int(value))
    if len(text) > width or value < 0:
        raise ValueError(f'{value} does not fit {width} digits')
    return text.rjust(width, '0').encode()


def _padded(text, width):
    data = cp1250(text)[:width]
    return data + b' ' * (width - len(data))


def _byte(value):
    if not 0 <= value <= 255:
        raise ValueError(f'{value} is not a byte')
    return bytes([value])


# Alignment: the text after the sequence, to the end of the line.
def centre_on_page():
    return ESC + b'AC'


def right_on_page():
    return ESC + b'AR'


def keep_left():
    return ESC + b'l'


def right_to_own_column():
    return ESC + b'r'


def after_previous():
    return ESC + b'b'


def centre_in_field(columns):
    return ESC + b'c' + _byte(columns)


def keep_spaces(on=True):
    return ESC + (b'X' if on else b'x')


# Print modes and fonts.
def large(on=True):
    return ESC + b'V' + _flag(on)


def bold(on=True):
    return ESC + b'B' + _flag(on)


def condensed(on=True):
    return ESC + b'C' + _flag(on)


def mini(on=True):
    return ESC + b'M' + _flag(on)


def special(on=True):
    return ESC + b'S' + _flag(on)


def bold_only(on=True):
    return ESC + b't' + _flag(on)


def italic(on=True):
    return ESC + b'K' + _flag(on)


def font_size(points):
    return ESC + _digits(points, 2)


def font(points, name):
    """A font of its own (an empty name goes back to the print font)."""
    return ESC + b'F' + _byte(points) + _padded(name, 45)


def fixed_pitch(mm):
    return ESC + b'k' + _digits(mm, 2)


def chars_per_line(columns):
    return ESC + b'W' + _digits(columns, 3)


# Shading, underline, rules.
def shading(columns):
    return ESC + b'I' + _digits(columns, 3)


def underline_start():
    return ESC + b'U1'


def underline_end():
    return ESC + b'U0'


def rule(columns):
    return ESC + b'\x13' + _byte(columns)


def double_rule(columns):
    return ESC + b'\x0c' + _byte(columns)


# Symbols.
def ean13(width, height, digits):
    if len(digits) != 13 or not digits.isdigit():
        raise ValueError('an EAN-13 symbol has 13 digits')
    return ESC + b'E' + _byte(width) + _byte(height) + digits.encode()


def barcode(data, columns, lines):
    """A Code 128 symbol `columns` wide and `lines` high at the sequence's place."""
    data = cp1250(data)
    if len(data) > 154:
        raise ValueError('a barcode holds at most 154 bytes')
    return ESC + b'D' + _byte(len(data)) + _byte(columns) + _byte(lines) + b'\x00' + data


def margin_barcode(data):
    """A small vertical Code 128 symbol in the right page margin."""
    data = cp1250(data)
    return ESC + b'D' + _byte(len(data)) + b'  ' + b'\x00' + data


# Graphic definitions, boxes, the origin, the page.
def graphic_element(name, anchored=False):
    """Anchored: centred on the sequence's column, its bottom three lines down; else its
    right edge two columns on and its top a line up."""
    return ESC + b'G' + (b'C' if anchored else b'R') + _padded(name, 30)


def banner(name, link=''):
    """A banner across the page from the sequence's line; in a PDF the link lies over it."""
    return ESC + b'm' + b'\x00\x00' + _padded(name, 30) + _padded(link, 158)


def labelled_box(left, top, right, bottom, caption, flag=True):
    return (ESC + b'f' + _digits(left, 3) + _digits(top, 3) + _digits(right, 3) +
            _digits(bottom, 3) + _flag(flag) + _padded(caption, 30))


def shift_origin(x_mm, y_mm):
    return ESC + b'R' + _digits(x_mm, 3) + _digits(y_mm, 3)


def page_end():
    return ESC + b'P1'


class Stream:
    """A job text built line by line; each line is joined from text (str, code page 1250
    with box characters) and sequences (bytes)."""

    def __init__(self):
        self.lines = []

    def line(self, *parts):
        self.lines.append(b''.join(encode_plain(p) if isinstance(p, str) else p for p in parts))
        return self

    def end_page(self):
        return self.line(page_end())

    def encode(self):
        return b''.join(line + b'\r\n' for line in self.lines)


def encode_plain(text):
    return b''.join(bytes([BOX_CHARACTERS[c]]) if c in BOX_CHARACTERS else cp1250(c)
                    for c in text)


def encode_text(source):
    """A job text from a readable source: UTF-8 lines where {ESC} is byte 27, {#hh} a byte in
    hex and {field:N:text} the text padded with blanks to N bytes; box-drawing characters
    become the stream's box codes; lines end in CR LF."""
    out = bytearray()
    for line in source.splitlines():
        pos = 0
        for m in re.finditer(r'\{ESC\}|\{#([0-9A-Fa-f]{2})\}|\{field:(\d+):([^}]*)\}', line):
            out += encode_plain(line[pos:m.start()])
            if m.group(0) == '{ESC}':
                out += ESC
            elif m.group(1):
                out.append(int(m.group(1), 16))
            else:
                out += _padded(m.group(3), int(m.group(2)))
            pos = m.end()
        out += encode_plain(line[pos:]) + b'\r\n'
    return bytes(out)
