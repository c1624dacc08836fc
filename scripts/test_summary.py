#!/usr/bin/env python3
"""One line about a CTest run from its JUnit file: how many tests passed, skipped (and why),
failed.  test_summary.py RESULTS.xml"""
import collections
import sys
import xml.etree.ElementTree as ET


def skip_reason(case):
    """The message of GoogleTest's GTEST_SKIP(): the line after "<file>:<line>: Skipped"."""
    lines = (case.findtext('system-out') or '').splitlines()
    for i, line in enumerate(lines[:-1]):
        if line.endswith(': Skipped') and lines[i + 1].strip():
            return lines[i + 1].strip()
    return 'no reason given'


def main(path):
    counts = collections.Counter()
    reasons = collections.Counter()
    for case in ET.parse(path).getroot().iter('testcase'):
        status = case.get('status')
        if status == 'run':
            counts['passed'] += 1
        elif status == 'notrun' and case.find('skipped') is not None:
            counts['skipped'] += 1
            reasons[skip_reason(case)] += 1
        elif status == 'disabled':
            counts['disabled'] += 1
        else:
            counts['failed'] += 1
    total = sum(counts.values())
    line = f'run: {total} tests: {counts["passed"]} passed, {counts["skipped"]} skipped'
    if reasons:
        line += ' (' + '; '.join(f'{n} {why}' for why, n in reasons.most_common()) + ')'
    if counts['disabled']:
        line += f', {counts["disabled"]} disabled'
    line += f', {counts["failed"]} failed'
    print(line)


if __name__ == '__main__':
    main(sys.argv[1])
