#!/usr/bin/env python3
"""Counts what a norva library file takes of the fixed tables: macros, macro body lines,
named strings (ds), number registers (nr) and named characters (^c).

    libcost.py FILE...

A body runs from a .de line to the next line that is "." or ".." (or another .de).
"""
import re
import sys


def cost(path):
    macros, lines, strings, regs, chars = set(), 0, set(), set(), set()
    inbody = False
    with open(path, encoding="latin-1") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if re.match(r"^[.']de ", line):
                macros.add(line[4:6].rstrip(" \t"))
                inbody = True
                continue
            if inbody:
                if line in (".", "..", "'", "''"):
                    inbody = False
                else:
                    lines += 1
                    m = re.search(r"\.ds (\S{1,2})", line)
                    if m:
                        strings.add(m.group(1))
                continue
            m = re.match(r"^\.ds (\S{1,2})", line)
            if m:
                strings.add(m.group(1))
            m = re.match(r"^\.nr (\S{1,2})", line)
            if m:
                regs.add(m.group(1))
            m = re.match(r"^\.\^c (\S{1,2})", line)
            if m and not m.group(1).startswith("hy"):
                chars.add(m.group(1))
    return len(macros), lines, len(strings), len(regs), len(chars)


for p in sys.argv[1:]:
    m, l, s, r, c = cost(p)
    print(f"{p}: {m} macros, {l} macro lines, {s} strings (set in bodies included), "
          f"{r} registers set at top level, {c} characters")
