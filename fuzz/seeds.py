#!/usr/bin/env python3
"""Makes the seed corpora of the fuzz campaigns from the golden cases: the documents (file and
stdin sections) of the formatter's cases, and the inputs of the filter's cases."""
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
print(f"seeds: {count['norva']} documents, {count['unstrike']} filter inputs in {out}")
