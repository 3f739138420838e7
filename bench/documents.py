#!/usr/bin/env python3
"""Documents next to groff: line breaks and speed of norva -ms (and plain roff) against
`groff -Tascii`, both hyphenating.

    bench/documents.py compare [--norva BINARY] [FILE...]
    bench/documents.py speed [--norva BINARY] [--pages N] [--runs N] [--keep DIR]

compare formats each document (default: bench/documents/*.roff and *.ms; a .ms file with -ms,
a .me file with -me) with both programs and prints the share of groff's output lines that norva
writes identically, in the same order (difflib's matching blocks), and the share whose words
and line breaks are the same with the blanks between words not counted (which sets aside how the
blanks of an adjusted line are spread). Overstrikes are reduced to the character shown; empty
lines and page-number lines ("-2-", "- 2 -") are set aside.

speed generates an -ms document of about N pages (default 200) of filled paragraphs in English
words, long ones among them, with numbered headings, lists and quotations, from a fixed seed (it
is not kept: --keep DIR writes it there), and times `norva -ms` against `groff -Tascii -ms` on
it, interleaved and alternating, with the medians of wall-clock and CPU time (target: norva at
most 1/3 of groff's time); then norva with hyphenation off (.nh) on the same document, which
shows what hyphenation costs.

groff's ms and me macros come from GROFF_TMAC (default /tmp/groffpkg/root/usr/share/groff/
1.22.4/tmac, the unpacked Debian groff package: `apt-get download groff` and `dpkg-deb -x`);
groff-base alone has no ms. norva reads the repository's lib/ (BENCH_LIB names another).
Without --norva, norva is built in Release mode in $BUILD_DIR (default build-bench).
"""

import argparse
import difflib
import glob
import os
import random
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TMAC = os.environ.get("GROFF_TMAC", "/tmp/groffpkg/root/usr/share/groff/1.22.4/tmac")
TARGET_TIME_RATIO = 1 / 3


def build_norva():
    build = os.environ.get("BUILD_DIR", os.path.join(REPO, "build-bench"))
    subprocess.run(["cmake", "-S", REPO, "-B", build, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "norva", "-j2"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "norva")


def package_of(path):
    ext = os.path.splitext(path)[1]
    return {".ms": "-ms", ".me": "-me"}.get(ext)


def commands(norva, path):
    package = package_of(path)
    groff = ["groff", "-Tascii", "-P-c"] + (["-M", TMAC, package] if package else []) + [path]
    mine = [norva] + ([package] if package else []) + [path]
    return groff, mine


def environment():
    env = dict(os.environ, TERM="dumb", LC_ALL="C")
    env["NORVALIB"] = os.environ.get("BENCH_LIB", os.path.join(REPO, "lib"))
    return env


PAGE_NUMBER = re.compile(r"^\s*-?\s*\d+\s*-?\s*$")


def text_lines(output):
    """The lines that count: overstrikes reduced, trailing blanks, empty lines and page-number
    lines set aside."""
    lines = []
    for line in output.split("\n"):
        while "\b" in line:
            line = re.sub(r".\x08", "", line, count=1)
        line = line.replace("\f", "").rstrip()
        if line and not PAGE_NUMBER.match(line):
            lines.append(line)
    return lines


def matched_share(reference, lines):
    if not reference:
        return 1.0
    matcher = difflib.SequenceMatcher(None, reference, lines, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks()) / len(reference)


def compare(args):
    norva = args.norva or build_norva()
    files = args.files or sorted(glob.glob(os.path.join(REPO, "bench", "documents", "*.roff")) +
                                 glob.glob(os.path.join(REPO, "bench", "documents", "*.ms")) +
                                 glob.glob(os.path.join(REPO, "bench", "documents", "*.me")))
    env = environment()
    print(f"{'document':<24} {'lines':>6} {'identical':>10} {'same breaks':>12}")
    for path in files:
        groff, mine = commands(norva, path)
        theirs = text_lines(subprocess.run(groff, capture_output=True, text=True, env=env,
                                           errors="replace").stdout)
        ours = text_lines(subprocess.run(mine, capture_output=True, text=True, env=env,
                                         errors="replace").stdout)
        squeeze = lambda lines: [" ".join(line.split()) for line in lines]
        print(f"{os.path.basename(path):<24} {len(theirs):>6} "
              f"{matched_share(theirs, ours):>10.3f} "
              f"{matched_share(squeeze(theirs), squeeze(ours)):>12.3f}")


WORDS = """the of and to in a is that for it as was with be by on not he this are or his from at
which but have an they you were her she there been one all we their has would when if so no
will more can who what about out up them some could into than other time only new these two
may first any then like now over such our man me even most made after also did many before
must through back years where much your way well down should because each just those people
how too little state good very make world still own see men work long here get both between
life being under never day same another know while last might us great old year off come since
against go came right used take three states himself few house use during without again place
american around however home small found thought went say part once general high upon school
every united left number course war until always away something fact though water less public
put think almost hand enough far took head yet government system better set told nothing night
end why called didn find going look asked later knew point next program city business give
group toward young days let room president side social given present several order national
possible rather second face per among form important often things looked early white case john
become large big need four within felt along children saw best church ever least power
development light thing seemed family interest want members mind country area others although
turned done information administration responsibility determination characteristically
international representative establishment organisational interpretation approximately
consideration circumstances environmental implementation understanding extraordinary
telecommunications incomprehensible notwithstanding particularly significantly
nevertheless accomplishment authoritative bibliography constitutional correspondence
experimental institutional independently manufacturing philosophical recommendation
sophisticated technological unprecedented uncharacteristic electromagnetic
""".split()


def generate(pages, seed=27):
    """An -ms document of about pages pages at 60 columns and 56 lines of text a page."""
    rng = random.Random(seed)

    def sentence():
        n = rng.randint(8, 22)
        words = [rng.choice(WORDS) for _ in range(n)]
        words[0] = words[0].capitalize()
        for i in range(1, n - 1):
            if rng.random() < 0.08:
                words[i] += ","
            elif rng.random() < 0.02:
                words[i] = "\\fI" + words[i] + "\\fP"
        return " ".join(words) + rng.choice([".", ".", ".", "?", ";"])

    def lines_of(text):
        out, line = [], ""
        for word in text.split():
            if len(line) + len(word) + 1 > 70:
                out.append(line)
                line = word
            else:
                line = (line + " " + word).strip()
        out.append(line)
        return out

    doc = [".TL", "A Generated Report", ".AU", "The Generator", ".NH", "Beginning"]
    # About 50 output lines of 60 columns (some 9 words each) a page.
    words_wanted = pages * 50 * 9
    words = 0
    section = 1
    while words < words_wanted:
        kind = rng.random()
        if kind < 0.05:
            section += 1
            doc += [".NH", " ".join(rng.choice(WORDS) for _ in range(3)).title()]
        elif kind < 0.12:
            doc += [".IP \\(bu"]
        elif kind < 0.15:
            doc += [".QP"]
        else:
            doc += [".PP" if rng.random() < 0.8 else ".LP"]
        text = " ".join(sentence() for _ in range(rng.randint(2, 7)))
        words += len(text.split())
        doc += lines_of(text)
    return "\n".join(doc) + "\n"


def timed(cmd, env):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=False)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def speed(args):
    norva = args.norva or build_norva()
    env = environment()
    with tempfile.TemporaryDirectory() as work:
        directory = args.keep or work
        os.makedirs(directory, exist_ok=True)
        doc = os.path.join(directory, "report.ms")
        off = os.path.join(directory, "report-nh.ms")
        text = generate(args.pages)
        with open(doc, "w") as out:
            out.write(text)
        with open(off, "w") as out:
            out.write(".nh\n" + text)
        groff, mine = commands(norva, doc)
        _, mine_off = commands(norva, off)
        pages = subprocess.run(mine, capture_output=True, env=env).stdout.count(b"\f") + 1
        # groff -Tascii separates its pages of 66 lines by nothing.
        groff_pages = subprocess.run(groff, capture_output=True, env=env).stdout.count(b"\n") // 66
        times = {"groff": [], "norva": [], "norva .nh": []}
        for run in range(args.runs):
            order = [("groff", groff), ("norva", mine), ("norva .nh", mine_off)]
            if run % 2:
                order.reverse()
            for name, cmd in order:
                times[name].append(timed(cmd, env))
    print(f"document: {len(text.splitlines())} input lines, {pages} pages by norva, "
          f"{groff_pages} by groff")
    medians = {}
    for name, values in times.items():
        wall = statistics.median(v[0] for v in values)
        cpu = statistics.median(v[1] for v in values)
        medians[name] = (wall, cpu)
        print(f"{name:<10} wall {wall * 1000:8.1f} ms   cpu {cpu * 1000:8.1f} ms")
    ratio = medians["norva"][0] / medians["groff"][0]
    cpu_ratio = medians["norva"][1] / medians["groff"][1]
    verdict = "ok" if ratio <= TARGET_TIME_RATIO else "ABOVE TARGET"
    print(f"norva/groff: wall {ratio:.3f}, cpu {cpu_ratio:.3f} "
          f"(target at most {TARGET_TIME_RATIO:.3f}: {verdict})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    one = sub.add_parser("compare")
    one.add_argument("--norva")
    one.add_argument("files", nargs="*")
    two = sub.add_parser("speed")
    two.add_argument("--norva")
    two.add_argument("--pages", type=int, default=200)
    two.add_argument("--runs", type=int, default=7)
    two.add_argument("--keep")
    args = parser.parse_args()
    if not os.path.isdir(TMAC):
        sys.exit(f"no groff macros in {TMAC} (set GROFF_TMAC)")
    compare(args) if args.command == "compare" else speed(args)


if __name__ == "__main__":
    main()
