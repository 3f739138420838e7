#!/usr/bin/env python3
"""Compares norva with mandoc on a directory of small manual-page cases.

  casecompare.py [--package an|doc] [--norva BIN] [--unstrike BIN] [--lib DIR]
                 [--utf8] [--diff] [--quiet] DIR [NAME...]

Every regular file of DIR (or only the NAMEs given) is one case: a few lines of man(7)
(--package an, the default) or mdoc(7) (--package doc). Each case is copied into a fresh
temporary directory and formatted there under its bare name by

    mandoc -Tascii -Owidth=78 -man NAME                (-mdoc with --package doc)
    NORVALIB=LIB norva -man NAME | unstrike -          (-mdoc with --package doc)

with TERM=dumb and LC_ALL=C (C.UTF-8 and -Tutf8 with --utf8). Both outputs are normalised
as the real-page harness (mancompare.py) normalises them: escape sequences and overstrikes
removed, tabs expanded, trailing blanks stripped, the header and the footer dropped (the
reference's first and last block of lines; norva's title and page-number lines in the
header and footer areas of each page), blank lines at page ends dropped and runs of blank
lines squeezed. A case matches when the normalised outputs are equal line for line
(blanks inside lines count; with --blanks a run of them counts as one, as the harness's line
similarity counts them). --whole compares the outputs with the header and footer kept
(only overstrikes, trailing blanks and blank runs normalised), which shows header and
footer differences the normalisation hides.

Prints one line per differing case (with --diff, a unified diff of the normalised texts)
and a summary line: matches, cases, and the cases where norva wrote messages. Exit status
0; 2 for usage errors.
"""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

ANSI_RE = re.compile(r"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[@-Z\\-_]")
OVER_RE = re.compile(r"[^\n\x08]\x08")
DIGITS_RE = re.compile(r"\d+")
PAGENO_RE = re.compile(r"^\W*(?:page\s*)?\d+\W*$", re.I)
PAGEWORD_RE = re.compile(r"^(?:page\s*\d+|[-=]\s*\d+\s*[-=])$", re.I)
ZONE, NARROW = 6, 4


def roff_unescape(s):
    s = re.sub(r"\\f(?:\[[^\]]*\]|\(..|.)", "", s)
    s = re.sub(r"\\\*(?:\[[^\]]*\]|\(..|.)", "", s)
    s = s.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\").replace("\\ ", " ")
    s = re.sub(r"\\(?:\(..|\[[^\]]*\])", "", s)
    return s.replace("\\", "")


def roff_args(line):
    args, i, n = [], 0, len(line)
    while i < n:
        while i < n and line[i] in " \t":
            i += 1
        if i >= n:
            break
        if line[i] == '"':
            i += 1
            buf = []
            while i < n:
                if line[i] == '"':
                    if i + 1 < n and line[i + 1] == '"':
                        buf.append('"')
                        i += 2
                        continue
                    i += 1
                    break
                buf.append(line[i])
                i += 1
            args.append("".join(buf))
        else:
            j = i
            while j < n and line[j] not in " \t":
                j += 1
            args.append(line[i:j])
            i = j
    return args


def page_title(src, fname):
    """(token, section): token is 'name(section)' lower-cased without blanks."""
    m = re.search(r"^[.']\s*TH\s+(.*)$", src, re.M) or re.search(r"^[.']\s*Dt\s+(.*)$", src, re.M)
    title = sec = ""
    if m:
        a = roff_args(m.group(1))
        if a:
            title = roff_unescape(a[0])
        if len(a) > 1:
            sec = roff_unescape(a[1])
    if not title:
        parts = fname.split(".")
        title = parts[0]
        sec = parts[1] if len(parts) > 1 else ""
    return re.sub(r"\s+", "", f"{title}({sec})").lower(), sec.lower()


def clean(raw):
    t = raw.decode("utf-8", "replace")
    t = ANSI_RE.sub("", t)
    t = OVER_RE.sub("", t)
    t = t.replace("\x08", "").replace("\r", "")
    pages = t.split("\f")
    if pages and pages[-1] == "" and len(pages) > 1:
        pages.pop()
    return [[l.expandtabs(8).rstrip() for l in pg.split("\n")] for pg in pages]


def _key(line):
    return " ".join(DIGITS_RE.sub("#", line).split()).lower()


def _is_title(line, token, sec):
    squashed = re.sub(r"\s+", "", line).lower()
    if token and token in squashed:
        return True
    parts = re.split(r" {3,}", line.strip())
    if 2 <= len(parts) <= 3:
        pat = re.compile(r"^\S+\(" + re.escape(sec) + r"\)$", re.I) if sec else \
            re.compile(r"^\S+\(\w+\)$")
        if pat.match(parts[0]) or pat.match(parts[-1]):
            return True
    return False


def _is_pageno(line):
    s = line.strip()
    if PAGENO_RE.match(s):
        return True
    parts = re.split(r" {3,}", s)
    if 2 <= len(parts) <= 3:
        if PAGENO_RE.match(parts[0]) or PAGENO_RE.match(parts[-1]):
            return True
        if any(PAGEWORD_RE.match(p) for p in parts):
            return True
    return False


def strip_headers_ref(pages):
    lines = [l for pg in pages for l in pg]
    nb = [i for i, l in enumerate(lines) if l.strip()]
    if not nb:
        return lines
    drop = set()
    i = nb[0]
    while i < len(lines) and lines[i].strip():
        drop.add(i)
        i += 1
    i = nb[-1]
    while i >= 0 and lines[i].strip() and i not in drop:
        drop.add(i)
        i -= 1
    return [l for i, l in enumerate(lines) if i not in drop]


def strip_headers_norva(pages, token, sec):
    cands = []
    for pi, pg in enumerate(pages):
        nb = [i for i, l in enumerate(pg) if l.strip()]
        if not nb:
            continue
        if nb[0] < ZONE:
            cands.append((pi, nb[0], True, nb[0] < NARROW))
        if nb[-1] >= len(pg) - ZONE and (nb[-1] != nb[0] or nb[0] >= ZONE):
            cands.append((pi, nb[-1], False, nb[-1] >= len(pg) - NARROW))
    counts = {}
    for pi, li, top, narrow in cands:
        if narrow:
            counts.setdefault((_key(pages[pi][li]), top), set()).add(pi)
    drop, keys = set(), set()
    for pi, li, top, narrow in cands:
        pg = pages[pi]
        line = pg[li]
        if not (_is_title(line, token, sec) or
                (narrow and (_is_pageno(line) or len(counts[(_key(line), top)]) >= 2))):
            continue
        drop.add((pi, li))
        keys.add(_key(line))
        if top:
            j = li + 1
            while (j < min(len(pg), ZONE + 2) and pg[j].strip()
                   and len(pg[j]) - len(pg[j].lstrip()) >= 10):
                drop.add((pi, j))
                j += 1
        elif li - 1 >= len(pg) - NARROW and pg[li - 1].strip():
            drop.add((pi, li - 1))
    out = []
    for pi, pg in enumerate(pages):
        kept = [l for li, l in enumerate(pg)
                if not ((pi, li) in drop or (l.strip() and _key(l) in keys
                                             and len(re.findall(r"[^\W\d_]", l)) >= 2))]
        while kept and not kept[0].strip():
            kept.pop(0)
        while kept and not kept[-1].strip():
            kept.pop()
        out.extend(kept)
    return out


def squeeze(lines):
    out = []
    for l in lines:
        if not l.strip():
            if out and out[-1] == "":
                continue
            out.append("")
        else:
            out.append(l)
    while out and out[0] == "":
        out.pop(0)
    while out and out[-1] == "":
        out.pop()
    return out


def normalise(raw, token, sec, is_ref, whole=False):
    pages = clean(raw)
    if whole:
        return squeeze([l for pg in pages for l in pg])
    if is_ref:
        return squeeze(strip_headers_ref(pages))
    return squeeze(strip_headers_norva(pages, token, sec))


def inner_blanks(lines):
    out = []
    for l in lines:
        body = l.lstrip(" ")
        out.append(" " * (len(l) - len(body)) + " ".join(body.split()))
    return out


def run(argv, cwd, env, stdin=None):
    try:
        p = subprocess.run(argv, cwd=cwd, env=env, input=stdin, capture_output=True, timeout=20)
        return p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return b"", b"timeout\n"


def compare(path, a):
    name = os.path.basename(path)
    with open(path, "rb") as f:
        data = f.read()
    tmp = tempfile.mkdtemp(prefix="casecompare.")
    try:
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(data)
        loc = "C.UTF-8" if a.utf8 else "C"
        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": tmp, "LC_ALL": loc,
                "LANG": loc, "TERM": "dumb"}
        pkg = "-m" + a.package
        ref, _ = run(["mandoc", "-Tutf8" if a.utf8 else "-Tascii", "-Owidth=78", pkg, name],
                     tmp, base)
        nenv = dict(base, NORVALIB=a.lib)
        out, err = run([a.norva, pkg, name], tmp, nenv)
        if a.unstrike:
            out, _ = run([a.unstrike, "-"], tmp, nenv, out)
        token, sec = page_title(data.decode("utf-8", "replace"), name)
        n = normalise(out, token, sec, False, a.whole)
        r = normalise(ref, token, sec, True, a.whole)
        return n, r, err.decode("utf-8", "replace")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--package", choices=["an", "doc"], default="an")
    ap.add_argument("--norva", default="build/norva")
    ap.add_argument("--unstrike", default="build/unstrike",
                    help="the overstrike filter norva's output goes through ('' for none)")
    ap.add_argument("--lib", default="lib")
    ap.add_argument("--utf8", action="store_true")
    ap.add_argument("--whole", action="store_true", help="keep the header and the footer")
    ap.add_argument("--blanks", action="store_true",
                    help="runs of blanks inside a line count as one (indentation kept)")
    ap.add_argument("--diff", action="store_true")
    ap.add_argument("--quiet", action="store_true", help="only the summary line")
    ap.add_argument("dir")
    ap.add_argument("names", nargs="*")
    a = ap.parse_args()
    if shutil.which("mandoc") is None:
        sys.exit("casecompare.py: mandoc is not installed")
    a.norva = os.path.abspath(a.norva)
    a.lib = os.path.abspath(a.lib)
    if a.unstrike:
        a.unstrike = os.path.abspath(a.unstrike)
    if not os.path.isdir(a.dir):
        ap.error(f"{a.dir} is not a directory")
    names = a.names or sorted(n for n in os.listdir(a.dir)
                              if not n.startswith(".") and os.path.isfile(os.path.join(a.dir, n)))
    same = warned = 0
    for name in names:
        n, r, err = compare(os.path.join(a.dir, name), a)
        if a.blanks:
            n, r = inner_blanks(n), inner_blanks(r)
        if err.strip():
            warned += 1
        if n == r:
            same += 1
            continue
        if not a.quiet:
            print(f"DIFF {name}")
            if a.diff:
                for l in difflib.unified_diff(r, n, "mandoc", "norva", lineterm="", n=2):
                    print("  " + l)
    print(f"{same} of {len(names)} cases match; norva wrote messages for {warned}")


if __name__ == "__main__":
    main()
