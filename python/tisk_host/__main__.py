"""Writes job files for tisk from readable sources, and sends requests.

  python3 -m tisk_host job   CFG_DESCRIPTION TEXT_SOURCE OUT_DIR NAME   NAME.CFG and NAME.TXT
  python3 -m tisk_host cfg   CFG_DESCRIPTION OUT_FILE [--classic]
  python3 -m tisk_host text  TEXT_SOURCE OUT_FILE
  python3 -m tisk_host qr    QR_DESCRIPTION OUT_FILE
  python3 -m tisk_host definition DEFINITION_DESCRIPTION OUT_FILE
  python3 -m tisk_host send  pdf|print|settings|quit [JOB] [--wait]

CFG description: one "Field = value" a line (the job record's field names; booleans 0/1,
yes/no). Text source: UTF-8; {ESC} is byte 27, {#hh} a byte in hex, {field:N:text} the text
padded with blanks to N bytes; box-drawing characters become the stream's box codes; lines end
in CR LF. QR description: blocks of "Field = value" lines separated by blank lines, one block a
record. Definition description: see tisk_host.records.encode_definition.
"""

import sys

from . import client, records, stream


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def send(args):
    what = args[0] if args else ''
    host = client.Client()
    job = args[1] if len(args) > 1 and not args[1].startswith('--') else ''
    wait = '--wait' in args
    actions = {'pdf': lambda: host.print_pdf(job, wait=wait),
               'print': lambda: host.print_job(job, wait=wait),
               'settings': lambda: host.open_settings(job), 'quit': host.quit}
    if what not in actions or (what != 'quit' and not job):
        sys.exit(__doc__)
    try:
        actions[what]()
    except (client.NoServer, client.JobFailed, TimeoutError) as e:
        sys.exit(f'tisk_host: {e}')


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    what, args = argv[1], argv[2:]
    if what == 'job' and len(args) == 4:
        cfg, txt, out_dir, name = args
        config = records.JobConfig.from_pairs(read(cfg).splitlines())
        write(f'{out_dir}/{name}.CFG', config.encode())
        write(f'{out_dir}/{name}.TXT', stream.encode_text(read(txt)))
    elif what == 'cfg' and len(args) in (2, 3):
        edition = records.EDITION_CLASSIC if '--classic' in args else records.EDITION_FULL
        write(args[1], records.JobConfig.from_pairs(read(args[0]).splitlines()).encode(edition))
    elif what == 'text' and len(args) == 2:
        write(args[1], stream.encode_text(read(args[0])))
    elif what == 'qr' and len(args) == 2:
        write(args[1], records.encode_qr_list(records.qr_codes_from_blocks(read(args[0]))))
    elif what == 'definition' and len(args) == 2:
        write(args[1], records.encode_definition(read(args[0])))
    elif what == 'send':
        send(args)
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
