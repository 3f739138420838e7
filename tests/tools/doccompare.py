#!/usr/bin/env python3
"""Compares `norva -ms`/`-me` with `groff -Tascii -P-c -ms`/`-me` on whole documents.

    doccompare.py --norva BIN --lib LIBDIR [--tmac DIR] [--hyphenation on|off]
                  [--jobs N] [--verbose] [--diff NAME] DIR-OR-FILE...

Every `*.ms` and `*.me` file named or found in the directories (not below them) is
formatted by both programs in its own directory (so that `.so` finds its neighbours):

    norva:  NORVALIB=LIBDIR BIN -ms FILE          (TERM=dumb, LC_ALL=C)
    groff:  groff [-M DIR] -Tascii -P-c -ms FILE  (LC_ALL=C)

Both sides hyphenate as their packages do (`--hyphenation on`, the default).  With
`--hyphenation off` neither side hyphenates: both are given
`-rHY=0`, and a -me document (whose macros have no such register) reaches both on standard
input behind lines that turn hyphenation off in the environments of the text, of footnotes
and of the index (`.nh`, `.ev 1`, `.nh`, ...): -me's paragraphs do not turn it on again.
`--tmac` names groff's macro directory when groff's own installation lacks ms and me.

Normalisation, as the comparison of manual pages does: decode UTF-8, drop ANSI
sequences, keep the last character of each backspace overstrike, drop form feeds and
carriage returns, expand tabs, strip trailing blanks.  Then blank lines and page-number
lines are set aside on both sides: a page-number line is a bare number ("3", "-3-",
"- 3 -", "Page 3"), or a line cut by runs of 3+ blanks into 2 or 3 parts of which the
first or last is such a number.  (Headers and footers with other text stay, on both
sides.)

Figures per document: line similarity (difflib ratio over the lines, runs of blanks inside
a line collapsed, the indentation kept) and word similarity (the same over the words);
whether norva wrote messages where groff wrote none.  The summary gives the median and mean
of both.  Exit status 0 when every document ran, 1 when norva failed on one, 2 on bad usage.
"""
import argparse
import difflib
import os
import re
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ANSI_RE = re.compile(r"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[@-Z\\-_]")
OVER_RE = re.compile(r"[^\n\x08]\x08")
NO_HYPHENS = b".nh\n.ev 1\n.nh\n.ev\n.ev 2\n.nh\n.ev\n"
PAGENO_RE = re.compile(r"^(?:page\s*)?[-=]?\s*\d+\s*[-=]?$", re.I)


def clean(raw):
    t = raw.decode("utf-8", "replace")
    t = ANSI_RE.sub("", t)
    t = OVER_RE.sub("", t)
    t = t.replace("\x08", "").replace("\r", "").replace("\f", "\n")
    return [l.expandtabs(8).rstrip() for l in t.split("\n")]


def is_pageno(line):
    s = line.strip()
    if PAGENO_RE.match(s):
        return True
    parts = re.split(r" {3,}", s)
    return 2 <= len(parts) <= 3 and bool(PAGENO_RE.match(parts[0]) or PAGENO_RE.match(parts[-1]))


def text_lines(raw):
    """The lines compared: no blank lines, no page-number lines, blank runs collapsed."""
    out = []
    for l in clean(raw):
        if not l.strip() or is_pageno(l):
            continue
        body = l.lstrip(" ")
        out.append(" " * (len(l) - len(body)) + " ".join(body.split()))
    return out


def ratio(a, b):
    if not a and not b:
        return 1.0
    m = sum(x.size for x in difflib.SequenceMatcher(None, a, b, autojunk=False)
            .get_matching_blocks())
    return 2.0 * m / (len(a) + len(b))


def run(argv, cwd, env, stdin_bytes=None):
    try:
        p = subprocess.run(argv, cwd=cwd, env=env, input=stdin_bytes, capture_output=True,
                           timeout=60)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return -1, b"", b"timeout\n"


def compare(path, cfg):
    pkg = "ms" if path.endswith(".ms") else "me"
    cwd = os.path.dirname(os.path.abspath(path)) or "."
    name = os.path.basename(path)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "TERM": "dumb",
           "NORVALIB": cfg.lib}
    with open(path, "rb") as f:
        source = f.read()
    extra = ["-rHY=0"] if cfg.hyphenation == "off" else []
    stdin = None
    file = name
    if cfg.hyphenation == "off" and pkg == "me":
        stdin = NO_HYPHENS + source
        file = "-"
    n_rc, n_out, n_err = run([cfg.norva, "-m" + pkg[1:]] + extra + [file], cwd, env, stdin)
    gargv = ["groff"] + (["-M", cfg.tmac] if cfg.tmac else []) + \
        ["-Tascii", "-P-c", "-m" + pkg[1:]] + extra + [file]
    g_rc, g_out, g_err = run(gargv, cwd, env, stdin)
    a, b = text_lines(n_out), text_lines(g_out)
    wa, wb = " ".join(a).split(), " ".join(b).split()
    return {"name": path, "pkg": pkg, "status": n_rc, "lines": ratio(a, b),
            "words": ratio(wa, wb), "warns": bool(n_err.strip()) and not g_err.strip(),
            "norva_err": n_err.decode("utf-8", "replace"), "a": a, "b": b}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--norva", required=True)
    ap.add_argument("--lib", required=True)
    ap.add_argument("--tmac", default="")
    ap.add_argument("--hyphenation", choices=["on", "off"], default="on")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--verbose", action="store_true", help="norva's messages")
    ap.add_argument("--diff", action="append", default=[],
                    help="show a diff of the compared lines of documents whose name has this")
    ap.add_argument("paths", nargs="+")
    cfg = ap.parse_args()
    cfg.norva = os.path.abspath(cfg.norva)
    cfg.lib = os.path.abspath(cfg.lib)
    files = []
    for p in cfg.paths:
        if os.path.isdir(p):
            files += sorted(os.path.join(p, n) for n in os.listdir(p)
                            if n.endswith((".ms", ".me")))
        elif os.path.isfile(p):
            files.append(p)
        else:
            print(f"doccompare: no such file: {p}", file=sys.stderr)
            return 2
    if not files:
        print("doccompare: no documents", file=sys.stderr)
        return 2
    with ThreadPoolExecutor(max_workers=max(1, cfg.jobs)) as pool:
        results = list(pool.map(lambda p: compare(p, cfg), files))
    failed = False
    print(f"{'document':40} {'lines':>6} {'words':>6}  warnings")
    for r in results:
        flag = "norva only" if r["warns"] else ""
        if r["status"] != 0:
            flag += f" status {r['status']}"
            failed = True
        print(f"{r['name'][-40:]:40} {r['lines']:6.3f} {r['words']:6.3f}  {flag}")
        if cfg.verbose and r["norva_err"].strip():
            print("    " + r["norva_err"].strip().replace("\n", "\n    "))
        if any(d in r["name"] for d in cfg.diff):
            for l in difflib.unified_diff(r["b"], r["a"], "groff", "norva", n=1, lineterm=""):
                print("    " + l)
    for pkg in ("ms", "me", None):
        sel = [r for r in results if pkg is None or r["pkg"] == pkg]
        if not sel:
            continue
        ls, ws = [r["lines"] for r in sel], [r["words"] for r in sel]
        warn = sum(1 for r in sel if r["warns"])
        print(f"{'-' + pkg if pkg else 'all':5} {len(sel):3} documents: lines median "
              f"{statistics.median(ls):.3f} mean {statistics.mean(ls):.3f}; words median "
              f"{statistics.median(ws):.3f} mean {statistics.mean(ws):.3f}; "
              f"warnings where groff has none: {warn}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
