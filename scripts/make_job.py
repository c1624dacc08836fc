#!/usr/bin/env python3
"""Writes job files for tisk from readable sources.

  make_job.py job   CFG_DESCRIPTION TEXT_SOURCE OUT_DIR NAME   -> NAME.CFG and NAME.TXT
  make_job.py cfg   CFG_DESCRIPTION OUT_FILE [--classic]
  make_job.py text  TEXT_SOURCE OUT_FILE
  make_job.py qr    QR_DESCRIPTION OUT_FILE
  make_job.py definition DEFINITION_DESCRIPTION OUT_FILE

CFG description: one "Field = value" a line (JobConfig field names; booleans 0/1, yes/no).
Text source: UTF-8; {ESC} is byte 27, {#hh} a byte in hex, {field:N:text} the text padded with
blanks to N bytes; box-drawing characters become the stream's box codes; lines end in CR LF.
QR description: blocks of "Field = value" lines separated by blank lines, one block a record.
Definition description: "Width = cm", "Height = cm", then one object a line:
  line X1 Y1 X2 Y2 COLOUR PEN | rect/roundrect/ellipse X1 Y1 X2 Y2 FILL PEN |
  text X1 Y1 X2 Y2 COLOUR FONTSIZE STYLE "FONT" "TEXT" [right|centre] |
  picture X1 Y1 SCALE NATIVE_W_MM NATIVE_H_MM "PATH"
(millimetres; colours #RRGGBB or none).
"""
import re
import shlex
import struct
import sys

BOX = {'│': 1, '┤': 2, '╡': 3, '┐': 4, '└': 5, '┴': 6, '┬': 7, '├': 8, '╞': 11, '═': 12,
       '╧': 14, '╤': 15, '╪': 16, '┘': 17, '┌': 18, '─': 19, '┼': 20, '■': 22, '•': 23}

FIELDS = [  # name, offset, kind, size
    ('PrinterName', 0, 's', 60), ('CharsPerLine', 61, 'u16', 0), ('LinesPerPage', 63, 'u16', 0),
    ('PrintHeader', 65, 'b', 0), ('PrintFooter', 66, 'b', 0), ('RuleWidth', 67, 'u16', 0),
    ('RoundCorners', 69, 'b', 0), ('Orientation', 70, 'u8', 0), ('CentreMode', 71, 'u8', 0),
    ('TextWidth', 72, 'u16', 0), ('HeaderName', 75, 's', 30), ('FooterName', 106, 's', 30),
    ('FontSetName', 137, 's', 30), ('DottedRules', 168, 'b', 0), ('PdfAuthor', 169, 's', 40),
    ('PdfFolder', 210, 's', 70), ('PdfFileName', 281, 's', 12), ('PdfOwnerPassword', 294, 's', 17),
    ('PdfProtect', 312, 'b', 0), ('PdfCompress', 313, 'b', 0), ('RefinedLayout', 314, 'b', 0),
    ('BlackRules', 315, 'b', 0), ('DoubleRules', 316, 'b', 0), ('QrFileName', 317, 's', 8),
]


def cp(text):
    return text.encode('cp1250')


def pstring(text, capacity):
    data = cp(text)[:capacity]
    return bytes([len(data)]) + data + bytes(capacity - len(data))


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
    words = {'yes': 1, 'no': 0, 'true': 1, 'false': 0}
    return words[value.lower()] if value.lower() in words else int(value)


def encode_cfg(pairs, classic=False):
    record = bytearray(326)
    record[314] = 1
    known = {f[0] for f in FIELDS}
    for key in pairs:
        if key not in known:
            sys.exit(f'make_job: unknown field {key}')
    for name, offset, kind, size in FIELDS:
        if name not in pairs:
            continue
        value = pairs[name]
        if kind == 's':
            record[offset:offset + size + 1] = pstring(value, size)
        elif kind == 'u16':
            record[offset:offset + 2] = struct.pack('<H', int(value))
        else:
            record[offset] = number(value)
    return bytes(record[:316] if classic else record)


def encode_text(source):
    out = bytearray()
    for line in source.splitlines():
        pos = 0
        for m in re.finditer(r'\{ESC\}|\{#([0-9A-Fa-f]{2})\}|\{field:(\d+):([^}]*)\}', line):
            out += encode_plain(line[pos:m.start()])
            if m.group(0) == '{ESC}':
                out.append(27)
            elif m.group(1):
                out.append(int(m.group(1), 16))
            else:
                data = cp(m.group(3))[:int(m.group(2))]
                out += data + b' ' * (int(m.group(2)) - len(data))
            pos = m.end()
        out += encode_plain(line[pos:]) + b'\r\n'
    return bytes(out)


def encode_plain(text):
    return b''.join(bytes([BOX[c]]) if c in BOX else cp(c) for c in text)


def encode_qr(source):
    out = bytearray()
    for block in re.split(r'\n\s*\n', source.strip()):
        p = parse_pairs(block.splitlines())
        record = struct.pack('<HHBBh', int(p['QrColumn']), int(p['QrLine']), int(p['QrLines']),
                             int(p['QrPlacement']), int(p['QrPage']))
        record += pstring(p.get('QrCaption', ''), 40) + bytes([int(p.get('QrCaptionStyle', '1'))])
        text = cp(p['QrText'].replace('\\n', '\n'))[:500]
        record += text + bytes(501 - len(text))
        assert len(record) == 551
        out += record
    return bytes(out)


def real48(value):
    if value == 0:
        return bytes(6)
    import math
    m, e = math.frexp(abs(value))
    m, e = m * 2, e - 1
    mantissa = round((m - 1) * (1 << 39))
    if mantissa >> 39:
        mantissa, e = 0, e + 1
    if value < 0:
        mantissa |= 1 << 39
    return bytes([e + 129]) + mantissa.to_bytes(5, 'little')


def colour(text):
    if text == 'none':
        return -1
    rgb = int(text.lstrip('#'), 16)
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)


def encode_definition(source):
    width = height = 0.0
    objects = []
    for line in source.splitlines():
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        if '=' in line and line.split('=')[0].strip() in ('Width', 'Height'):
            key, value = [x.strip() for x in line.split('=')]
            width, height = (float(value), height) if key == 'Width' else (width, float(value))
            continue
        words = shlex.split(line)
        kind, args = words[0], words[1:]
        rec = bytearray(279)
        if kind == 'picture':
            x1, y1, scale, nw, nh = (float(a) for a in args[:5])
            x2, y2 = x1 + nw * scale / 100, y1 + nh * scale / 100
            rec[0:24] = real48(x1) + real48(y1) + real48(x2) + real48(y2)
            rec[30] = 1
            path = cp(args[5])[:200]
            rec[31] = len(path)
            rec[32:32 + len(path)] = path
            rec[232:238] = struct.pack('<HHH', int(scale), int(nw), int(nh))
        else:
            x1, y1, x2, y2 = (float(a) for a in args[:4])
            rec[0:24] = real48(x1) + real48(y1) + real48(x2) + real48(y2)
            types = {'line': 2, 'rect': 3, 'roundrect': 4, 'text': 5, 'ellipse': 6}
            rec[30] = types[kind]
            rec[24:28] = struct.pack('<i', colour(args[4]))
            if kind == 'text':
                size, style, font, text = int(args[5]), int(args[6]), args[7], args[8]
                mark = {'right': '\x01', 'centre': '\x02'}.get(args[9] if len(args) > 9 else '', '')
                data = (cp(text) + mark.encode())[:200]
                rec[31] = len(data)
                rec[32:32 + len(data)] = data
                fname = cp(font)[:40]
                rec[232] = len(fname)
                rec[233:233 + len(fname)] = fname
                rec[273] = 238
                rec[274:278] = struct.pack('<i', size)
                rec[278] = style
            else:
                rec[28:30] = struct.pack('<H', int(args[5]))
        objects.append(bytes(rec))
    size = real48(width) + real48(height) + bytes(267)
    return size + b''.join(objects)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    what = argv[1]
    read = lambda p: open(p, encoding='utf-8').read()
    if what == 'job':
        cfg, txt, out_dir, name = argv[2:6]
        open(f'{out_dir}/{name}.CFG', 'wb').write(encode_cfg(parse_pairs(read(cfg).splitlines())))
        open(f'{out_dir}/{name}.TXT', 'wb').write(encode_text(read(txt)))
    elif what == 'cfg':
        open(argv[3], 'wb').write(encode_cfg(parse_pairs(read(argv[2]).splitlines()), '--classic' in argv))
    elif what == 'text':
        open(argv[3], 'wb').write(encode_text(read(argv[2])))
    elif what == 'qr':
        open(argv[3], 'wb').write(encode_qr(read(argv[2])))
    elif what == 'definition':
        open(argv[3], 'wb').write(encode_definition(read(argv[2])))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
