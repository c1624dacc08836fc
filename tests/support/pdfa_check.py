#!/usr/bin/python3
"""The structure checks of PDF/A-2b that an independent reader can make, with pikepdf and
fontTools (Debian's python3-pikepdf, python3-fonttools):

    pdfa_check.py FILE.pdf     prints each finding; exit 0 when there is none

Checked: the PDF 1.7 header with its binary comment; the trailer's /ID; no encryption; XMP
metadata in the catalogue, unfiltered, declaring part 2 conformance B and agreeing with the
document information (title, author, creator, producer, dates); an output intent GTS_PDFA1 with
an RGB ICC profile; every font embedded, with W widths that agree with its program (within one
thousandth of the em); no /Interpolate; every annotation with the print flag. What only a full
validator could confirm (the content streams' operators, colour spaces used against the intent,
transparency groups) is not checked here.
"""
import io
import re
import sys
import xml.etree.ElementTree as ET

import pikepdf
from fontTools.ttLib import TTFont

NS = {
    'x': 'adobe:ns:meta/',
    'rdf': 'http://www.w3.org/1999/02/22-rdf-syntax-ns#',
    'dc': 'http://purl.org/dc/elements/1.1/',
    'xmp': 'http://ns.adobe.com/xap/1.0/',
    'pdf': 'http://ns.adobe.com/pdf/1.3/',
    'pdfaid': 'http://www.aiim.org/pdfa/ns/id/',
}
findings = []


def say(text):
    findings.append(text)


def pdf_date_to_xmp(value):
    """D:20270101150405+01'00' as 2027-01-01T15:04:05+01:00."""
    m = re.match(r"D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)(Z|[+-]\d\d'\d\d')?", value)
    if not m:
        return None
    zone = m.group(7) or 'Z'
    if zone != 'Z':
        zone = zone[:3] + ':' + zone[4:6]
    return '%s-%s-%sT%s:%s:%s%s' % (m.group(1), m.group(2), m.group(3), m.group(4), m.group(5),
                                    m.group(6), zone)


def check_header(path):
    with open(path, 'rb') as f:
        head = f.read(32)
    if not head.startswith(b'%PDF-1.7'):
        say('header is not %PDF-1.7')
    second = head.split(b'\n')[1] if b'\n' in head else b''
    if not (second.startswith(b'%') and len(second) >= 5 and all(b >= 128 for b in second[1:5])):
        say('no binary comment after the header')


def check_metadata(pdf):
    root = pdf.Root
    if '/Metadata' not in root:
        say('no XMP metadata in the catalogue')
        return
    stream = root.Metadata
    if '/Filter' in stream:
        say('the metadata stream is filtered')
    tree = ET.fromstring(stream.read_bytes().split(b'?>', 1)[1].rsplit(b'<?xpacket', 1)[0])
    desc = tree.find('.//rdf:Description', NS)
    get = lambda path: (desc.find(path, NS).text or '') if desc.find(path, NS) is not None else None
    if get('pdfaid:part') != '2':
        say('pdfaid:part is not 2')
    if get('pdfaid:conformance') != 'B':
        say('pdfaid:conformance is not B')
    info = pdf.docinfo
    pairs = [('/Title', get('dc:title/rdf:Alt/rdf:li')),
             ('/Author', get('dc:creator/rdf:Seq/rdf:li')),
             ('/Creator', get('xmp:CreatorTool')), ('/Producer', get('pdf:Producer'))]
    for key, xmp in pairs:
        value = str(info[key]) if key in info else None
        if key == '/Author' and not value and xmp is None:
            continue
        if value != xmp:
            say('%s %r disagrees with the metadata %r' % (key, value, xmp))
    for key, path in (('/CreationDate', 'xmp:CreateDate'), ('/ModDate', 'xmp:ModifyDate')):
        if key in info and pdf_date_to_xmp(str(info[key])) != get(path):
            say('%s %s disagrees with %s %s' % (key, info[key], path, get(path)))


def check_intent(pdf):
    intents = pdf.Root.get('/OutputIntents')
    if not intents:
        say('no output intent')
        return
    for intent in intents:
        if intent.get('/S') != '/GTS_PDFA1':
            say('an output intent is not GTS_PDFA1')
        profile = intent.get('/DestOutputProfile')
        if profile is None:
            say('an output intent has no profile')
            continue
        data = profile.read_bytes()
        if data[36:40] != b'acsp' or data[16:20] != b'RGB ' or int(profile.get('/N', 0)) != 3:
            say('the output intent is no RGB ICC profile')


def values(dictionary):
    return [dictionary[key] for key in dictionary.keys()] if dictionary is not None else []


def resources_of(page):
    """A page's resources, or those it inherits from the page tree."""
    node = page
    while node is not None:
        if '/Resources' in node:
            return node.Resources
        node = node.get('/Parent')
    return None


def fonts_of(resources, seen):
    if resources is None:
        return
    for font in values(resources.get('/Font')):
        if font.objgen not in seen:
            seen.add(font.objgen)
            yield font
    for xobject in values(resources.get('/XObject')):
        if xobject.get('/Subtype') == '/Form' and xobject.objgen not in seen:
            seen.add(xobject.objgen)
            yield from fonts_of(xobject.get('/Resources'), seen)


def check_font(font):
    name = str(font.get('/BaseFont'))
    if font.get('/Subtype') != '/Type0':
        say('%s is not a Type0 font' % name)
        return
    cid = font.DescendantFonts[0]
    descriptor = cid.FontDescriptor
    if '/FontFile2' not in descriptor:
        say('%s is not embedded' % name)
        return
    program = TTFont(io.BytesIO(descriptor.FontFile2.read_bytes()))
    upem = program['head'].unitsPerEm
    glyphs = program.getGlyphOrder()
    hmtx = program['hmtx']
    to_gid = cid.get('/CIDToGIDMap')
    gid_map = None
    if isinstance(to_gid, pikepdf.Stream):
        raw = to_gid.read_bytes()
        gid_map = [raw[i] << 8 | raw[i + 1] for i in range(0, len(raw) - 1, 2)]
    w = list(cid.get('/W', []))
    i = 0
    while i < len(w):
        first = int(w[i])
        if isinstance(w[i + 1], pikepdf.Array):
            widths = [float(v) for v in w[i + 1]]
            i += 2
        else:
            widths = [float(w[i + 2])] * (int(w[i + 1]) - first + 1)
            i += 3
        for k, width in enumerate(widths):
            c = first + k
            gid = gid_map[c] if gid_map is not None and c < len(gid_map) else c
            if gid >= len(glyphs):
                say('%s: CID %d names no glyph' % (name, c))
                continue
            advance = hmtx[glyphs[gid]][0] * 1000.0 / upem
            if abs(advance - width) > 1:
                say('%s: CID %d is %.3f wide in W, %.3f in the font' % (name, c, width, advance))


def main(path):
    check_header(path)
    with pikepdf.open(path) as pdf:
        if pdf.is_encrypted:
            say('the file is encrypted')
        if '/ID' not in pdf.trailer or len(pdf.trailer.ID) != 2:
            say('the trailer has no /ID')
        check_metadata(pdf)
        check_intent(pdf)
        seen = set()
        for page in pdf.pages:
            for font in fonts_of(resources_of(page.obj), seen):
                check_font(font)
            for annot in page.obj.get('/Annots') or []:
                if not int(annot.get('/F', 0)) & 4:
                    say('an annotation lacks the print flag')
        for obj in pdf.objects:
            if isinstance(obj, (pikepdf.Dictionary, pikepdf.Stream)) and \
                    obj.get('/Interpolate') is True:
                say('an image asks to be interpolated')
                break
    for f in findings:
        print(f)
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
