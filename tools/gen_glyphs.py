#!/usr/bin/env python3
"""Writes lib/glyphs: the glyph table of the extended language, as .^g requests.

    tools/gen_glyphs.py > lib/glyphs

Each glyph gets the rendering that mandoc, run as a black box, writes for it: -Tascii gives the
ASCII string of the C locale (with its backspace overstrikes), -Tutf8 the code points of a UTF-8
locale. Three kinds of lines are made:

  * the glyph names of manual pages (the NAMES table below, grouped as a reader looks for them);
    a name mandoc does not render takes the rendering of its code point (NO_RENDERING), and a
    name that has neither is left out (listed in the file's comments);
  * "uXXXX" lines for code points read as UTF-8 input: every code point that mandoc -Tascii
    writes as something other than "<?>", unless the first named glyph with that code point
    already has the same rendering;
  * a comment block with the one-character escapes, whose place is still open.

The script checks that every line it writes round-trips and reports on stderr what it could not
render and where a "\\[uXXXX]" differs from the same character read as input.
"""
import subprocess
import sys
import unicodedata

# The glyph names, grouped. u2661 and u2662 (the hollow heart and diamond) are computed names.
NAMES = [
    ("Latin letters and ligatures",
     "-D Sd TP Tp ss ff fi fl Fi Fl /L /l /O /o AE ae OE oe IJ ij .i .j"),
    ("Accented letters",
     "'A 'C 'E 'I 'O 'U 'Y 'a 'c 'e 'i 'o 'u 'y "
     ":A :E :I :O :U :Y :a :e :i :o :u :y "
     "^A ^E ^I ^O ^U ^a ^e ^i ^o ^u "
     "`A `E `I `O `U `a `e `i `o `u "
     "~A ~N ~O ~a ~n ~o vS vs vZ vz ,C ,c oA oa"),
    ("Accents", "a\" a- a. a^ aa ga ab ac ad ah ao a~ ho ha ti"),
    ("Quotes", "Bq bq lq rq oq cq aq dq Fo Fc fo fc"),
    ("Punctuation and dashes", "r! r? em en hy"),
    ("Brackets and their pieces",
     "lB rB lC rC la ra bv braceex bracketlefttp bracketleftbt bracketleftex bracketrighttp "
     "bracketrightbt bracketrightex lt bracelefttp lk braceleftmid lb braceleftbt braceleftex "
     "rt bracerighttp rk bracerightmid rb bracerightbt bracerightex parenlefttp parenleftbt "
     "parenleftex parenrighttp parenrightbt parenrightex"),
    ("Arrows", "<- -> <> da ua va lA rA hA dA uA vA an"),
    ("Lines", "ba br ul rn ru bb sl rs"),
    ("Text markers", "ci bu dd dg lz sq ps sc lh rh at sh CR OK"),
    ("Legal symbols", "co rg tm bs"),
    ("Currency", "Do ct eu Eu Ye Po Cs Fn"),
    ("Units", "de %0 fm sd mc Of Om"),
    ("Logic", "AN OR no tno te fa st 3d tf or"),
    ("Mathematics",
     "12 14 34 18 38 58 78 S1 S2 S3 pl mi -+ +- t+- pc md mu tmu c* c+ di tdi f/ ** "
     "<= >= << >> eq != == ne =~ |= ap ~~ ~= pt es mo nm sb nb sp nc ib ip ca cu /_ pp is "
     "integral sum product coproduct gr sr sqrt radicalex sqrtex lc rc lf rf if Ah Im Re wp "
     "pd -h hbar"),
    ("Greek",
     "*A *B *G *D *E *Z *Y *H *I *K *L *M *N *C *O *P *R *S *T *U *F *X *Q *W "
     "*a *b *g *d *e *z *y *h *i *k *l *m *n *c *o *p *r ts *s *t *u *f *x *q *w +h +f +p +e"),
    ("Card suits", "CL SP HE DI"),
]

# Names mandoc writes nothing for but whose character it renders when read as input.
NO_RENDERING = {"'C": 0x0106, "'c": 0x0107, ":Y": 0x0178, "vS": 0x0160, "vs": 0x0161,
                "vZ": 0x017D, "vz": 0x017E}

# The one-character escapes that print something or nothing, for the comment block.
ESCAPES = ["\\", "e", "-", "'", "`", ".", "_", "~", "0", " ", "|", "^", "&", ":", "%", "/",
           ",", ")"]

UNKNOWN = b"<?>"
LAST = 0x10FFFF
PREAMBLE = ".TH GLYPHS 7\n.SH NAME\n.nf\n"


def mandoc(device, items):
    """What mandoc writes for each item (roff text) placed alone between two @ on a line."""
    doc = PREAMBLE + "".join("@%s@\n" % item for item in items)
    out = subprocess.run(["mandoc", device], input=doc.encode("utf-8"), capture_output=True,
                         check=True).stdout
    lines = [line.strip(b" ") for line in out.split(b"\n")]
    body = [line for line in lines if line.startswith(b"@") and line.endswith(b"@")
            and len(line) >= 2]
    if len(body) != len(items):
        sys.exit("mandoc %s: %d lines for %d items" % (device, len(body), len(items)))
    return [line[1:-1] for line in body]


def escape(ascii_bytes):
    """The ASCII field of a .^g line."""
    out = []
    for b in ascii_bytes:
        if b == 0x5C:
            out.append("\\\\")
        elif b == 0x08:
            out.append("\\b")
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            sys.exit("unexpected byte %#x in %r" % (b, ascii_bytes))
    return "".join(out)


def unescape(field):
    out = bytearray()
    i = 0
    while i < len(field):
        c = field[i]
        if c == "\\":
            i += 1
            out += b"\\" if field[i] == "\\" else b"\x08"
        else:
            out += c.encode()
        i += 1
    return bytes(out)


def codepoints(text):
    return "_".join("%04X" % ord(c) for c in text)


def glyphline(name, utf8_text, ascii_bytes):
    line = ".^g %s %s" % (name, codepoints(utf8_text))
    if ascii_bytes:
        line += " " + escape(ascii_bytes)
    # The line must read back as it was meant: name, code points, then the string.
    _, back_name, back_codes, back_ascii = (line.split(" ", 3) + [""])[:4]
    assert back_name == name and back_codes == codepoints(utf8_text)
    assert unescape(back_ascii) == ascii_bytes, line
    if line.endswith(" "):
        return '.\\" (the next line ends in the blank it renders)\n' + line
    return line


def named_glyphs(report):
    names = [name for _, group in NAMES for name in group.split()]
    ascii_out = dict(zip(names, mandoc("-Tascii", ["\\[%s]" % n for n in names])))
    utf8_out = dict(zip(names, (b.decode() for b in mandoc("-Tutf8",
                                                          ["\\[%s]" % n for n in names]))))
    glyphs, missing = {}, []
    for name in names:
        if utf8_out[name]:
            glyphs[name] = (utf8_out[name], ascii_out[name])
        elif name in NO_RENDERING:
            code = NO_RENDERING[name]
            glyphs[name] = (chr(code), None)  # the ASCII string is that of the code point
        else:
            missing.append(name)
    report("names without a rendering: %s" % " ".join(missing))
    return names, glyphs, missing


def input_renderings():
    """mandoc -Tascii and -Tutf8 of every code point above ASCII read as input."""
    codes = [c for c in range(0x80, LAST + 1) if not 0xD800 <= c <= 0xDFFF]
    ascii_out = mandoc("-Tascii", [chr(c) for c in codes])
    rendered = {c: a for c, a in zip(codes, ascii_out) if a != UNKNOWN}
    utf8_out = mandoc("-Tutf8", [chr(c) for c in rendered])
    return rendered, {c: u.decode() for c, u in zip(rendered, utf8_out)}


def escape_renderings():
    names = ["\\" + e for e in ESCAPES]
    ascii_out = mandoc("-Tascii", names)
    utf8_out = [u.decode() for u in mandoc("-Tutf8", names)]
    return list(zip(names, ascii_out, utf8_out))


def control_glyphs():
    """\\[uXXXX] for the ASCII control characters, which never come as multibyte input; the
    tab is a motion, not a glyph."""
    codes = [c for c in range(0x20) if c != 0x09] + [0x7F]
    items = ["\\[u%04X]" % c for c in codes]
    ascii_out = mandoc("-Tascii", items)
    utf8_out = [u.decode() for u in mandoc("-Tutf8", items)]
    return [(c, u, a) for c, u, a in zip(codes, utf8_out, ascii_out) if u or a]


def main():
    report = lambda text: print(text, file=sys.stderr)
    names, glyphs, missing = named_glyphs(report)
    rendered, input_utf8 = input_renderings()
    for name, (text, ascii_bytes) in glyphs.items():
        if ascii_bytes is None:
            glyphs[name] = (text, rendered.get(ord(text), UNKNOWN))

    # What the named glyphs already give a code point: the first one defined with it alone.
    first_named = {}
    for name in names:
        if name in glyphs and len(glyphs[name][0]) == 1:
            first_named.setdefault(ord(glyphs[name][0]), glyphs[name][1])
    wanted = dict(rendered)
    for code in first_named:
        if code >= 0x80:  # input below 0x80 is ASCII, never looked up
            wanted.setdefault(code, UNKNOWN)
    extra = [c for c in sorted(wanted) if first_named.get(c) != wanted[c]]

    # A \[uXXXX] is resolved through the same table: say where mandoc renders it otherwise.
    escaped = mandoc("-Tascii", ["\\[u%04X]" % c for c in sorted(wanted)])
    differ = ["U+%04X %r/%r" % (c, wanted[c], e) for c, e in zip(sorted(wanted), escaped)
              if e != wanted[c]]
    report("\\[uXXXX] rendered unlike the input character: %s" % (", ".join(differ) or "none"))

    out = []
    w = out.append
    w('.\\" glyphs: the glyph table of the extended language (.^g NAME CODEPOINTS ASCII).')
    w('.\\" Generated by tools/gen_glyphs.py; each rendering is the one mandoc -Tascii')
    w('.\\" (ASCII, backspaces overstrike) and -Tutf8 (code points) write.')
    w('.\\" %d named glyphs, %d code points.' % (len(glyphs), len(extra)))
    w('.\\"')
    w('.\\" Names not defined, for want of any rendering: %s' % " ".join(missing))
    w('.\\" Names whose rendering is that of their code point, as mandoc has none for the')
    w('.\\" name itself: %s' % " ".join(n for n in names if n in NO_RENDERING))
    w('.\\"')
    w('.\\" The one-character escapes (not defined here): escape, ASCII, code points.')
    for name, ascii_bytes, text in escape_renderings():
        w('.\\"   %-4s %-5s %s' % (name, '"%s"' % ascii_bytes.decode(), codepoints(text) or "-"))
    for title, group in NAMES:
        w('.\\"')
        w('.\\" %s' % title)
        for name in group.split():
            if name in glyphs:
                w(glyphline(name, *glyphs[name]))
    w('.\\"')
    w('.\\" Code points read as UTF-8 input in the C locale: the ASCII string of each one')
    w('.\\" that no glyph above renders alike; any other shows as "<?>".')
    for code in extra:
        text = input_utf8.get(code, chr(code))
        w(glyphline("u%04X" % code, text, wanted[code]))
    w('.\\"')
    w('.\\" The ASCII control characters, named as \\[uXXXX].')
    for code, text, ascii_bytes in control_glyphs():
        w(glyphline("u%04X" % code, text, ascii_bytes))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
