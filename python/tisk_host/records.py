"""The binary files a host writes for tisk and the ones it reads back."""

import math
import re
import shlex
import struct

EDITION_FULL = 'full'
EDITION_CLASSIC = 'classic'

CODEPAGE = 'cp1250'

# The records as the fields of their descriptions: name, offset, kind, capacity. Kinds: s (a
# length byte and `capacity` bytes), text (`capacity` bytes of text, ended by a byte 0 where it is
# shorter), u8, bool, u16, i16, i32 (little-endian) and real48 (the 6-byte real). tisk's own
# descriptions of the same records are held against these by a test.

# The job record <job>.CFG.
JOB_CONFIG_FIELDS = [
    ('PrinterName', 0, 's', 60),
    ('CharsPerLine', 61, 'u16', 0),
    ('LinesPerPage', 63, 'u16', 0),
    ('PrintHeader', 65, 'bool', 0),
    ('PrintFooter', 66, 'bool', 0),
    ('RuleWidth', 67, 'u16', 0),
    ('RoundCorners', 69, 'bool', 0),
    ('Orientation', 70, 'u8', 0),
    ('CentreMode', 71, 'u8', 0),
    ('TextWidth', 72, 'u16', 0),
    ('HeaderName', 75, 's', 30),
    ('FooterName', 106, 's', 30),
    ('FontSetName', 137, 's', 30),
    ('DottedRules', 168, 'bool', 0),
    ('PdfAuthor', 169, 's', 40),
    ('PdfFolder', 210, 's', 70),
    ('PdfFileName', 281, 's', 12),
    ('PdfOwnerPassword', 294, 's', 17),
    ('PdfProtect', 312, 'bool', 0),
    ('PdfCompress', 313, 'bool', 0),
    ('RefinedLayout', 314, 'bool', 0),
    ('BlackRules', 315, 'bool', 0),
    ('DoubleRules', 316, 'bool', 0),
    ('QrFileName', 317, 's', 8),
]
JOB_CONFIG_SIZE = {EDITION_FULL: 326, EDITION_CLASSIC: 316}

# One QR code of the QR list <QrFileName>.QR.
QR_RECORD_FIELDS = [
    ('QrColumn', 0, 'u16', 0),
    ('QrLine', 2, 'u16', 0),
    ('QrLines', 4, 'u8', 0),
    ('QrPlacement', 5, 'u8', 0),
    ('QrPage', 6, 'i16', 0),
    ('QrCaption', 8, 's', 40),
    ('QrCaptionStyle', 49, 'u8', 0),
    ('QrText', 50, 'text', 501),
]
QR_RECORD_SIZE = 551

# The records of a graphic definition: the size record first, then one object a record; a
# picture holds its scale and size where a text has its font.
DEFINITION_SIZE_FIELDS = [
    ('DefinitionWidth', 0, 'real48', 0),
    ('DefinitionHeight', 6, 'real48', 0),
]
DEFINITION_OBJECT_FIELDS = [
    ('X1', 0, 'real48', 0),
    ('Y1', 6, 'real48', 0),
    ('X2', 12, 'real48', 0),
    ('Y2', 18, 'real48', 0),
    ('Colour', 24, 'i32', 0),
    ('PenWidth', 28, 'u16', 0),
    ('ObjType', 30, 'u8', 0),
    ('Text', 31, 's', 200),
    ('FontName', 232, 's', 40),
    ('Charset', 273, 'u8', 0),
    ('FontSize', 274, 'i32', 0),
    ('FontStyle', 278, 'u8', 0),
]
DEFINITION_PICTURE_FIELDS = [
    ('ScalePercent', 232, 'u16', 0),
    ('NativeWidth', 234, 'u16', 0),
    ('NativeHeight', 236, 'u16', 0),
]
DEFINITION_RECORD_SIZE = 279

# One printer of MOL-WIN.OPT.
PRINTER_RECORD_FIELDS = [
    ('Name', 0, 's', 60),
    ('Current', 61, 'u8', 0),
]
PRINTER_RECORD_SIZE = 62

_NUMBERS = {'u8': '<B', 'bool': '<B', 'u16': '<H', 'i16': '<h', 'i32': '<i'}


def encode_record(size, fields, values):
    """A record of `size` bytes holding `values` (by field name) where `fields` put them; the
    fields not given and the room between them are zeros."""
    record = bytearray(size)
    for name, offset, kind, capacity in fields:
        if name not in values:
            continue
        value = values[name]
        if kind == 's':
            data = pstring(value, capacity)
        elif kind == 'text':
            text = cp1250(value)[:capacity - 1]
            data = text + bytes(capacity - len(text))
        elif kind == 'real48':
            data = real48(value)
        elif kind == 'bool':
            data = bytes([1 if value else 0])
        else:
            data = struct.pack(_NUMBERS[kind], int(value))
        record[offset:offset + len(data)] = data
    return bytes(record)


def decode_record(record, fields):
    """The values of a record's fields by name (numbers and text; real48 is not read)."""
    values = {}
    for name, offset, kind, capacity in fields:
        if kind == 's':
            values[name] = read_pstring(record[offset:offset + capacity + 1], capacity)
        elif kind == 'text':
            values[name] = record[offset:offset + capacity].split(b'\0')[0].decode(CODEPAGE)
        elif kind in _NUMBERS:
            size = struct.calcsize(_NUMBERS[kind])
            values[name] = struct.unpack(_NUMBERS[kind], record[offset:offset + size])[0]
    return values


def cp1250(text):
    """Text as the files hold it; bytes pass as they are."""
    return text if isinstance(text, (bytes, bytearray)) else text.encode(CODEPAGE)


def pstring(text, capacity):
    """A length-prefixed string: one length byte and `capacity` bytes, cut to fit."""
    data = cp1250(text)[:capacity]
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def read_pstring(field, capacity):
    return field[1:1 + min(field[0], capacity)].decode(CODEPAGE)


class JobConfig:
    """The job record: attributes named as the record's fields, zero where not set and
    RefinedLayout on, as tisk reads a record that does not hold it."""

    def __init__(self, **fields):
        for name, _, kind, _ in JOB_CONFIG_FIELDS:
            setattr(self, name, '' if kind == 's' else 0)
        self.RefinedLayout = True
        for name, value in fields.items():
            self[name] = value

    def __setitem__(self, name, value):
        if name not in {f[0] for f in JOB_CONFIG_FIELDS}:
            raise KeyError(f'no field {name} in the job record')
        setattr(self, name, value)

    def __getitem__(self, name):
        return getattr(self, name)

    @classmethod
    def from_pairs(cls, lines):
        """From "Field = value" lines; booleans as 0/1, yes/no or true/false; # comments."""
        config = cls()
        kinds = {f[0]: f[2] for f in JOB_CONFIG_FIELDS}
        for key, value in parse_pairs(lines).items():
            if key not in kinds:
                raise KeyError(f'no field {key} in the job record')
            config[key] = value if kinds[key] == 's' else number(value)
        return config

    def encode(self, edition=EDITION_FULL):
        return encode_job_config(self, edition)


def encode_job_config(config, edition=EDITION_FULL):
    """The record's bytes: 326 in the full edition, 316 in the classic one."""
    values = {name: config[name] for name, _, _, _ in JOB_CONFIG_FIELDS}
    record = encode_record(JOB_CONFIG_SIZE[EDITION_FULL], JOB_CONFIG_FIELDS, values)
    return record[:JOB_CONFIG_SIZE[edition]]


class QrCode:
    """One QR code of the QR list <QrFileName>.QR: where it stands on which page, its caption
    and the text it encodes."""

    def __init__(self, column, line, lines, placement, page, text, caption='', caption_style=1):
        self.column, self.line, self.lines = column, line, lines
        self.placement, self.page = placement, page
        self.text, self.caption, self.caption_style = text, caption, caption_style

    def encode(self):
        return encode_record(QR_RECORD_SIZE, QR_RECORD_FIELDS, {
            'QrColumn': self.column, 'QrLine': self.line, 'QrLines': self.lines,
            'QrPlacement': self.placement, 'QrPage': self.page, 'QrCaption': self.caption,
            'QrCaptionStyle': self.caption_style, 'QrText': self.text})


def encode_qr_list(codes):
    return b''.join(code.encode() for code in codes)


def qr_codes_from_blocks(source):
    """QR codes from blocks of "Field = value" lines separated by blank lines (QrColumn,
    QrLine, QrLines, QrPlacement, QrPage, QrCaption, QrCaptionStyle, QrText; \\n in QrText is
    a line break)."""
    codes = []
    for block in re.split(r'\n\s*\n', source.strip()):
        p = parse_pairs(block.splitlines())
        codes.append(QrCode(int(p['QrColumn']), int(p['QrLine']), int(p['QrLines']),
                            int(p['QrPlacement']), int(p['QrPage']),
                            p['QrText'].replace('\\n', '\n'), p.get('QrCaption', ''),
                            int(p.get('QrCaptionStyle', '1'))))
    return codes


def real48(value):
    """The 6-byte real of the binary files: exponent biased by 129, 39-bit mantissa least
    significant byte first, the sign in the top bit of the last byte."""
    if value == 0:
        return bytes(6)
    m, e = math.frexp(abs(value))
    m, e = m * 2, e - 1
    mantissa = round((m - 1) * (1 << 39))
    if mantissa >> 39:
        mantissa, e = 0, e + 1
    if value < 0:
        mantissa |= 1 << 39
    return bytes([e + 129]) + mantissa.to_bytes(5, 'little')


def colour(text):
    """#RRGGBB as the files' colour value (0x00BBGGRR); "none" is -1, no colour."""
    if text == 'none':
        return -1
    rgb = int(text.lstrip('#'), 16)
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)


OBJECT_TYPES = {'picture': 1, 'line': 2, 'rect': 3, 'roundrect': 4, 'text': 5, 'ellipse': 6}
ALIGNMENT_MARKS = {'right': b'\x01', 'centre': b'\x02'}


def encode_definition(source):
    """A graphic definition file (.HL2, .PA2, .GP2, .BAN) from its description:
    "Width = cm", "Height = cm", then one object a line, in millimetres:
      line X1 Y1 X2 Y2 COLOUR PEN | rect/roundrect/ellipse X1 Y1 X2 Y2 FILL PEN |
      text X1 Y1 X2 Y2 COLOUR FONTSIZE STYLE "FONT" "TEXT" [right|centre] |
      picture X1 Y1 SCALE NATIVE_W_MM NATIVE_H_MM "PATH"
    (colours #RRGGBB or none)."""
    width = height = 0.0
    objects = []
    for line in source.splitlines():
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        key = line.split('=')[0].strip()
        if '=' in line and key in ('Width', 'Height'):
            value = float(line.split('=', 1)[1])
            width, height = (value, height) if key == 'Width' else (width, value)
            continue
        words = shlex.split(line)
        objects.append(encode_object(words[0], words[1:]))
    size = encode_record(DEFINITION_RECORD_SIZE, DEFINITION_SIZE_FIELDS,
                         {'DefinitionWidth': width, 'DefinitionHeight': height})
    return size + b''.join(objects)


def encode_object(kind, args):
    values = {'ObjType': OBJECT_TYPES[kind]}
    fields = DEFINITION_OBJECT_FIELDS
    if kind == 'picture':
        x1, y1, scale, native_w, native_h = (float(a) for a in args[:5])
        x2, y2 = x1 + native_w * scale / 100, y1 + native_h * scale / 100
        values.update(Text=args[5], ScalePercent=scale, NativeWidth=native_w,
                      NativeHeight=native_h)
        fields = DEFINITION_OBJECT_FIELDS[:8] + DEFINITION_PICTURE_FIELDS
    else:
        x1, y1, x2, y2 = (float(a) for a in args[:4])
        values['Colour'] = colour(args[4])
        if kind == 'text':
            size, style, font, text = int(args[5]), int(args[6]), args[7], args[8]
            mark = ALIGNMENT_MARKS.get(args[9] if len(args) > 9 else '', b'')
            values.update(Text=cp1250(text) + mark, FontName=font, Charset=238, FontSize=size,
                          FontStyle=style)
        else:
            values['PenWidth'] = int(args[5])
    values.update(X1=x1, Y1=y1, X2=x2, Y2=y2)
    return encode_record(DEFINITION_RECORD_SIZE, fields, values)


def read_printer_list(path):
    """MOL-WIN.OPT: the printers tisk found, [(name, is_current)] in the system's order."""
    with open(path, 'rb') as f:
        data = f.read()
    printers = []
    for at in range(0, len(data) - PRINTER_RECORD_SIZE + 1, PRINTER_RECORD_SIZE):
        record = decode_record(data[at:at + PRINTER_RECORD_SIZE], PRINTER_RECORD_FIELDS)
        printers.append((record['Name'], record['Current'] == 1))
    return printers


def read_title_file(pdf_path, edition=EDITION_FULL):
    """The title tisk left beside a PDF: the path without its last three characters and "NM"
    ("nm" in the classic edition)."""
    path = pdf_path[:-3] + ('NM' if edition == EDITION_FULL else 'nm')
    with open(path, 'rb') as f:
        return f.read().decode(CODEPAGE).rstrip('\r\n')


def parse_pairs(lines):
    pairs = {}
    for line in lines:
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        key, _, value = line.partition('=')
        pairs[key.strip()] = value.strip()
    return pairs


def number(value):
    if isinstance(value, (int, bool)):
        return int(value)
    words = {'yes': 1, 'no': 0, 'true': 1, 'false': 0}
    return words[value.lower()] if value.lower() in words else int(value)
