#!/usr/bin/env python3
"""Compares the table stage (through tabletry) with mandoc, table by table.

  tablecompare.py [--tabletry PATH] [--utf8] [--verbose] page...

Each table of each page (plain or gzipped roff) is laid out by tabletry and, inside a
minimal manual page, by mandoc; the two are compared line by line. Prints a line of
figures, and with --verbose a diff for each table that differs. Pages are read where
they are and never copied.
"""
import argparse
import difflib
import gzip
import re
import subprocess
import sys
import tempfile


def tables_of(text):
    tables, current = [], None
    for line in text.split('\n'):
        if current is None:
            if re.match(r'^\.TS([ \t].*)?$', line):
                current = []
        elif re.match(r'^\.TE([ \t].*)?$', line):
            tables.append(current)
            current = None
        else:
            current.append(line)
    if current is not None:
        tables.append(current)
    return tables


def reference(table, utf8):
    page = '.TH T 1\n.SH N\nx\n.TS\n' + '\n'.join(table) + '\n.TE\ny\n'
    try:
        out = subprocess.run(['mandoc', '-Tutf8' if utf8 else '-Tascii'], input=page.encode(),
                             capture_output=True, timeout=20).stdout
    except subprocess.TimeoutExpired:
        return ['(mandoc did not finish)']
    plain = subprocess.run(['col', '-bx'], input=out, capture_output=True).stdout
    lines = plain.decode('utf-8', 'replace').split('\n')
    try:
        start = lines.index('       x')
        end = max(i for i, line in enumerate(lines) if line == '       y')
    except ValueError:
        return []
    return [line.rstrip() for line in lines[start + 1:end]]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--tabletry', default='build/tests/tabletry')
    parser.add_argument('--utf8', action='store_true')
    parser.add_argument('--verbose', action='store_true')
    parser.add_argument('pages', nargs='+')
    args = parser.parse_args()
    ratios = []
    for path in args.pages:
        opener = gzip.open if path.endswith('.gz') else open
        with opener(path, 'rb') as f:
            text = f.read().decode('utf-8', 'replace')
        with tempfile.NamedTemporaryFile('w', suffix='.roff') as copy:
            copy.write(text)
            copy.flush()
            command = [args.tabletry] + (['-u'] if args.utf8 else []) + [copy.name]
            ours = subprocess.run(command, capture_output=True, text=True).stdout
        ours = ours.split('=== table ')[1:]
        for k, table in enumerate(tables_of(text)):
            theirs = reference(table, args.utf8)
            mine = [line.rstrip() for line in ours[k].split('\n')[1:]] if k < len(ours) else []
            while mine and mine[-1] == '':
                mine.pop()
            ratio = difflib.SequenceMatcher(None, theirs, mine).ratio()
            ratios.append(ratio)
            if args.verbose and ratio < 1:
                print(f'--- {path} table {k + 1}: {ratio:.3f}')
                for line in difflib.unified_diff(theirs, mine, 'mandoc', 'tabletry',
                                                 lineterm='', n=1):
                    print(line)
    count = len(ratios)
    same = sum(1 for r in ratios if r == 1)
    mean = sum(ratios) / count if count else 0
    print(f'tables {count} identical {same} mean line similarity {mean:.3f}')


if __name__ == '__main__':
    sys.exit(main())
