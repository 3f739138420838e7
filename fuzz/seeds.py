#!/usr/bin/env python3
"""Makes the seed corpora of the fuzz campaigns from the golden cases: the documents (file and
stdin sections) of the formatter's cases, and the inputs of the filter's cases; and a few
documents of the extended language's syntax written here, so that each form is in the corpus
even where no case uses it."""
import os
import pathlib
import sys

top = pathlib.Path(__file__).resolve().parent.parent
out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else top / "build-afl" / "seeds")


def decode(text):
    out, i = bytearray(), 0
    table = {"b": 8, "f": 12, "e": 27, "t": 9, "r": 13, "n": 10, "0": 0, "\\": 92}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            d = text[i + 1]
            if d in table:
                out.append(table[d]); i += 2; continue
            if d == "x" and i + 3 < len(text) + 1:
                try:
                    out.append(int(text[i + 2:i + 4], 16)); i += 4; continue
                except ValueError:
                    pass
        out += c.encode("utf-8", "surrogateescape"); i += 1
    return bytes(out)


def sections(path):
    name, mods, body = None, [], []
    for line in path.read_text(errors="surrogateescape").splitlines(keepends=True):
        if line.startswith("=== "):
            if name:
                yield name, mods, "".join(body)
            words = line[4:].split()
            name, mods, body = words[0], words[1:], []
        else:
            body.append(line)
    if name:
        yield name, mods, "".join(body)


# Short documents of the extended language, one family of syntax each (bytes, so that invalid
# and truncated UTF-8 can be written as they are).
EXTENDED = [
    # Conditions, blocks across lines, nested .ie/.el, loops.
    b""".nr i 0
.ie n \\{\\
.  ie \\n(.g \\{ nested
.  \\}
.  el .tm no
.\\}
.el \\{\\
t
.\\}
.if !'\\*(xx'y' .if d TH .if r i .if c a .if F B .if m red .if v .if e .if o ok
.if (\\n(.$>1)&(1<=2):(3>=4) yes
.while \\n+i<5 \\{\\
.  if \\ni=2 .continue
.  if \\ni=4 .break
loop \\ni
.\\}
""",
    # Long names, auto-increment, formats, read-only registers, redefinition.
    b""".nr rst2man-indent-level 0 2
.af rst2man-indent-level 001
\\n+[rst2man-indent-level] \\n-[rst2man-indent-level] \\n[rst2man-indent-level]
.de INDENT end-of-indent
.  nr rst2man-indent\\\\n[rst2man-indent-level] \\\\$1
.end-of-indent
.INDENT 3.5
.ds a-long-string-name value \\n(.l \\n[.i] \\n[.v] \\n(.f \\n(.z \\n(dy \\n(mo \\n(yr \\n[year] \\n($$
\\*[a-long-string-name] \\*[INDENT x "y z"]
.de TH
..
.am TH
appended
..
.de1 X
\\\\$* \\\\$@ \\\\$# \\\\$[10] \\\\$[11]
..
.X 1 2 3 4 5 6 7 8 9 10 11 12
.als Y X
.rn Y Z
.rm X
.Z a b
.shift 2
""",
    # Requests of the terminal.
    b""".ad l
.ad r
.ad c
.ad b
.ad n
.ce 2
centred
.rj 1
right
.ul 1
under
.ta 8L 16R 24C
a\\tb\\tc\\td
.ne 3
.ti 3
.in +2
.ll -4
.tl 'left'%'right'
.di DV
diverted
.br
.di
\\n(dn \\n(dl
.DV
.ev 1
.ll 20
.ev
.it 1 TR
one
.em END
.do nop text
.length n \\*[a-long-string-name]
.substring s 1 3
.chop s
.tm1 "  message
.tmc no newline
.sy echo not run
.pso echo not run
.mso nonexistent.mac
.cc #
#br
#cc
.c2 !
!br
.lf 10 other
.ab done
""",
    # Escapes, delimiters, fonts, named characters.
    b"""\\f[B]bold\\f[]\\f(CWcw\\f5\\fP\\F[T]\\f[CBI]x\\fR
\\[bu] \\(em \\[u2014] \\[u0041_0301] \\[char65] \\C'em' \\N'65' \\[no-such-character]
\\h'2n'x\\h'-1'y\\h'|3n'z\\w'text'\\l'10'\\l'3\\(em'\\L'2'\\o'ab'\\b'abc'\\z_x\\Z'wide'
\\R'r 1'\\s-1\\s(12\\s[12]\\s'+2'\\v'1'\\u\\d\\x'1'\\X'tty: link'\\D'l 1 1'\\A'x'\\B'1'
\\m[red]\\M[blue]\\Y[x]\\V[HOME]\\O1\\g[x]\\j'1'\\kx\\:\\/\\,\\~\\0\\|\\^\\&\\)\\e\\E\\t\\a\\!\\?
\\_\\.\\-\\'\\`\\c
.in +\\w'label'u
\\h'unclosed
\\w'unclosed
\\l'5
\\f[unclosed
\\*[unclosed
""",
    # Input: CRLF, NUL, backslash-newline, invalid and truncated UTF-8, a long line.
    b"text with CRLF\r\n.br\r\nNUL\x00byte\njoined \\\nline\n.de J\\\nK\ninside\n..\n"
    b"caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 e\xcc\x81 \xf0\x9f\x98\x80 \xff \x80 \xc3 x\xe2\x80\n"
    b"\xed\xa0\x80 \xc0\xaf \xf0\x9f\x98\n" + b"long " * 200 + b"\n",
    # Runaways: each must end with a message.
    b""".de R
.R
..
.R
.ds S \\*S
\\*S
.while 1 .nop
.if 1 \\{ never closed
""",
]

# The hostile inputs of tests/tools/hostile.sh at a depth the fuzzer can still mutate quickly:
# each construct nested 60 deep (the guards stop deeper ones), loops that grow what they hold.
DEPTH = 60
HOSTILE = [
    b".if 1 " * DEPTH + b"deep\n",
    b".ie 1 " * DEPTH + b"deep\n",
    b".if 1 \\{\\\n" * DEPTH + b"deep\n" + b".\\}\n" * DEPTH,
    b"".join(b".de m%d\n.m%d\n..\n" % (i, i + 1) for i in range(DEPTH)) + b".m0\n",
    b".ds s0 x\n" + b"".join(b".ds s%d \\*[s%d]\n" % (i, i - 1) for i in range(1, DEPTH))
    + b"\\*[s%d]\n" % (DEPTH - 1),
    b"\\*[" * DEPTH + b"x" + b"]" * DEPTH + b"\n",
    b"\\n[" * DEPTH + b"x" + b"]" * DEPTH + b"\n",
    b"\\w'" * DEPTH + b"x" + b"'" * DEPTH + b"\n",
    b"\\o'" * DEPTH + b"x" + b"'" * DEPTH + b"\n",
    b".nr x " + b"(" * DEPTH + b"1" + b")" * DEPTH + b"\n\\nx\n",
    b".TS\nl.\nT{\n" * 8 + b"x\n" + b"T}\n.TE\n" * 8,
    b".Dd today\n.Dt X 1\n.Os\n.Sh NAME\n" + b".Bl -bullet\n.It\n" * DEPTH + b"x\n"
    + b".El\n" * DEPTH,
    b".ds s x\n.while 1 .as s \\*s\n",
    b".de m\nx\n..\n.while 1 \\{\\\n.am m\nxxxxxxxx\n..\n.\\}\n",
    b".nr i 0 1\n.while 1 .ds s\\n+i xxxxxxxx\n",
    b".di d\n.while 1 .nop words in a diversion that never ends\n",
    b"x\n.so /dev/zero\nafter\n",
    b"x\n.nx /dev/null\n",
]
EXTENDED += HOSTILE

for kind in ("norva", "unstrike"):
    (out / kind).mkdir(parents=True, exist_ok=True)
count = {"norva": 0, "unstrike": 0}
for case in sorted((top / "tests" / "golden").rglob("*.case")):
    parts = list(sections(case))
    program = "norva"
    for name, mods, body in parts:
        if name == "program":
            program = body.strip() or "norva"
    for name, mods, body in parts:
        if name not in ("file", "stdin") or not body:
            continue
        data = decode(body) if "esc" in mods else body.encode("utf-8", "surrogateescape")
        if len(data) > 8192:
            continue
        count[program] += 1
        (out / program / f"{case.stem}-{count[program]}").write_bytes(data)
for n, data in enumerate(EXTENDED, 1):
    count["norva"] += 1
    (out / "norva" / f"extended-{n}").write_bytes(data)
print(f"seeds: {count['norva']} documents, {count['unstrike']} filter inputs in {out}")
