#!/usr/bin/env python3
"""Times `norva -man` next to the peer `mandoc -Tascii -man` on the same manual-page input.

    bench/compare.py [--norva BINARY] [--runs N] [--pages N] [--table-pages N] [--profile]
                     [--keep DIR] [--utf8]

Inputs: a large real page (bash.1 from /usr/share/man, decompressed; else the largest installed
page of section 1), a document made of the bodies of many installed section-1 pages (the first
page's .TH is kept, the others are dropped, .so lines are dropped; pages that define macros,
strings or registers are left out, since four copies of them would fill the fixed tables, and so
are pages of the semantic manual language, which have their own input), and
that document four times over; then the installed pages of the semantic manual language
tmux.1, ssh_config.5, ssh.1 and a few of section 3 joined into one document, which both
programs read with -mdoc (target: norva at most 1/2 of mandoc's time); and a document made of the
bodies of the installed pages of every section that hold tables (.TS ... .TE; chosen and joined as
for the section-1 document, at most --table-pages of them), read with -man (target: norva at most
1/3 of mandoc's time). Each run formats
every input with both programs, interleaved and in alternating order; the medians of the
wall-clock times (and of the user+system CPU times) and their ratios are printed. Then instruction counts of norva from callgrind and the peak resident
memory of both programs from /usr/bin/time -v. On a busy machine the wall-clock figures wander;
the CPU times and above all the instruction counts are the steadier measures. With --profile,
callgrind_annotate's list of the most expensive functions of norva on the concatenated document
follows.

With --utf8, norva runs in the C.UTF-8 locale and the peer with -Tutf8 (the same targets).
norva is timed as a copy in the work directory, as an installed program is (see installed_copy).
norva reads the repository's lib/ (BENCH_LIB names another library directory, to measure a
package being changed). Without --norva, norva is built in Release mode in $BUILD_DIR (default build-bench). The peer is
installed with apt-get when it is missing; it is used only as a program to time.
"""

import argparse
import gzip
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANROOT = "/usr/share/man"

TARGET_TIME_RATIO = 1 / 3
TARGET_MDOC_RATIO = 1 / 2
TARGET_TABLE_RATIO = 1 / 3
MDOC_PAGES = ["man1/tmux.1.gz", "man5/ssh_config.5.gz", "man1/ssh.1.gz", "man3/crypt.3.gz",
              "man3/libmagic.3.gz", "man3/rpc_soc.3t.gz"]
TARGET_GROWTH = 4.2
TARGET_RSS_KIB = 4 * 1024


def build_norva():
    build = os.environ.get("BUILD_DIR", os.path.join(REPO, "build-bench"))
    subprocess.run(["cmake", "-S", REPO, "-B", build, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "norva", "-j2"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "norva")


def installed_copy(binary, workdir):
    """norva is timed as a copy, the way an installed program is (the peer is timed as
    installed). On some machines the very file a linker wrote starts measurably slower than a
    copy of it (here about 0.25 ms a run), which would be charged to the program."""
    copy = os.path.join(workdir, "norva")
    shutil.copyfile(binary, copy)
    shutil.copymode(binary, copy)
    return copy


def ensure_peer():
    if shutil.which("mandoc"):
        return shutil.which("mandoc")
    print("installing the peer formatter (Debian package mandoc) ...", file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=False, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "mandoc"], check=True, env=env)
    return shutil.which("mandoc")


def read_page(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        return f.read()


def is_stub(data):
    lines = [l for l in data.splitlines() if l.strip() and not l.startswith(b'.\\"')]
    return len(lines) <= 1 and (not lines or lines[0].startswith(b".so"))


def big_page(workdir):
    path = os.path.join(MANROOT, "man1", "bash.1.gz")
    if not os.path.exists(path):
        sec1 = os.path.join(MANROOT, "man1")
        pages = [os.path.join(sec1, n) for n in os.listdir(sec1)]
        path = max((p for p in pages if os.path.isfile(p) and not os.path.islink(p)),
                   key=os.path.getsize)
    out = os.path.join(workdir, os.path.basename(path).removesuffix(".gz"))
    with open(out, "wb") as f:
        f.write(read_page(path))
    return out, os.path.basename(out)


# Pages that define macros, strings or registers are left out: repeated four times, their
# definitions would fill the fixed tables (macro body lines are never reused) and end the run.
DEFINES = re.compile(rb"^[.'][ \t]*(de|am|ds|as|nr|rn)\b", re.M)
# Pages of the semantic manual language are left out too: the document is read with -man, and
# such a page's prologue would turn the rest of it into that language (they have their own input).
SEMANTIC = re.compile(rb"^\.Dd\b", re.M)


def page_body(data, first):
    """The lines of a page without .so lines and, unless it comes first, without its .TH."""
    kept = [line for line in data.splitlines(keepends=True)
            if not line.startswith(b".so") and (first or not line.startswith(b".TH"))]
    if kept and not kept[-1].endswith(b"\n"):
        kept[-1] += b"\n"
    return b"".join(kept)


def concatenated(workdir, npages):
    """The bodies of the first npages real (non-stub) section-1 pages of the man language
    without definitions, in name order."""
    sec1 = os.path.join(MANROOT, "man1")
    parts = []
    used = 0
    for name in sorted(os.listdir(sec1)):
        path = os.path.join(sec1, name)
        if os.path.islink(path) or not os.path.isfile(path) or not name.endswith(".gz"):
            continue
        data = read_page(path)
        if is_stub(data) or DEFINES.search(data) or SEMANTIC.search(data):
            continue
        parts.append(page_body(data, used == 0))
        used += 1
        if used == npages:
            break
    doc = b"".join(parts)
    one = os.path.join(workdir, "pages.man")
    four = os.path.join(workdir, "pages4.man")
    with open(one, "wb") as f:
        f.write(doc)
    with open(four, "wb") as f:
        f.write(doc * 4)
    return (one, f"{used} pages"), (four, f"{used} pages x4")


TABLE = re.compile(rb"^\.TS", re.M)


def table_pages(workdir, npages):
    """The bodies of the first npages installed pages of any section (name order) that hold a
    table and are written for -man, without definitions (None when there is none)."""
    parts = []
    for section in sorted(d for d in os.listdir(MANROOT) if d.startswith("man")):
        folder = os.path.join(MANROOT, section)
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path) or not name.endswith(".gz"):
                continue
            data = read_page(path)
            if not TABLE.search(data) or SEMANTIC.search(data) or DEFINES.search(data):
                continue
            parts.append(page_body(data, not parts))
            if len(parts) == npages:
                break
        if len(parts) == npages:
            break
    if not parts:
        return None
    out = os.path.join(workdir, "tables.man")
    with open(out, "wb") as f:
        f.write(b"".join(parts))
    return out, f"{len(parts)} table pages"


def mdoc_pages(workdir):
    """The installed pages of MDOC_PAGES joined into one document (None when none is there)."""
    parts = [read_page(os.path.join(MANROOT, p)) for p in MDOC_PAGES
             if os.path.exists(os.path.join(MANROOT, p))]
    if not parts:
        return None
    out = os.path.join(workdir, "pages.mdoc")
    with open(out, "wb") as f:
        f.write(b"".join(p if p.endswith(b"\n") else p + b"\n" for p in parts))
    return out, f"{len(parts)} mdoc pages"


def timed(cmd, env):
    """Wall-clock and user+system CPU seconds of one run, output discarded."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def output_lines(cmd, env):
    res = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return res.stdout.count(b"\n")


def peak_rss_kib(cmd, env):
    res = subprocess.run(["/usr/bin/time", "-v"] + cmd, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", res.stderr)
    return int(m.group(1)) if m else -1


def instructions(cmd, env, outfile):
    res = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={outfile}"] + cmd,
                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    m = re.search(r"Collected : (\d+)", res.stderr)
    return int(m.group(1)) if m else -1


def verdict(ok):
    return "ok" if ok else "MISSED"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--norva", help="norva binary (default: a Release build in build-bench)")
    ap.add_argument("--runs", type=int, default=int(os.environ.get("RUNS", 7)))
    ap.add_argument("--pages", type=int, default=int(os.environ.get("PAGES", 300)))
    ap.add_argument("--table-pages", type=int, default=int(os.environ.get("TABLE_PAGES", 200)))
    ap.add_argument("--profile", action="store_true", help="print callgrind_annotate's hot spots")
    ap.add_argument("--keep", help="directory that keeps the inputs and callgrind files")
    ap.add_argument("--utf8", action="store_true",
                    help="norva in a UTF-8 locale against the peer's -Tutf8")
    args = ap.parse_args()

    built = os.path.abspath(args.norva) if args.norva else build_norva()
    peer = ensure_peer()
    workdir = args.keep or tempfile.mkdtemp(prefix="norva-bench.")
    os.makedirs(workdir, exist_ok=True)
    norva = installed_copy(built, workdir)

    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "dumb",
           "NORVALIB": os.environ.get("BENCH_LIB", os.path.join(REPO, "lib")),
           "LC_ALL": "C.UTF-8" if args.utf8 else "C"}
    device = "-Tutf8" if args.utf8 else "-Tascii"
    inputs = [big_page(workdir)] + list(concatenated(workdir, args.pages))
    mdoc = mdoc_pages(workdir)
    if mdoc:
        inputs.append(mdoc)
    tables = table_pages(workdir, args.table_pages)
    if tables:
        inputs.append(tables)
    package = lambda p: "-mdoc" if p.endswith(".mdoc") else "-man"
    commands = {"norva": lambda p: [norva, package(p), p],
                "mandoc": lambda p: [peer, device, package(p), p]}

    for path, label in inputs:
        print(f"input {label}: {os.path.getsize(path)} bytes, "
              f"{sum(1 for _ in open(path, 'rb'))} lines")
    print("output lines (a check that each program read the whole input):")
    for path, label in inputs:
        counts = {prog: output_lines(commands[prog](path), env) for prog in commands}
        print(f"  {label:<20}" + "".join(f"{prog} {n:>8}  " for prog, n in counts.items()))
    print(f"norva: {built}, timed as the copy {norva} (LC_ALL={env['LC_ALL']})\n"
          f"peer: {peer} {device} -man (-mdoc)\nruns: {args.runs} each, interleaved\n")

    walls = {(prog, p): [] for p, _ in inputs for prog in commands}
    cpus = {(prog, p): [] for p, _ in inputs for prog in commands}
    for path, _ in inputs:  # warm the page cache and the binaries
        for prog in commands:
            timed(commands[prog](path), env)
    for run in range(args.runs):
        order = list(commands) if run % 2 == 0 else list(reversed(commands))
        for path, _ in inputs:
            for prog in order:
                wall, cpu = timed(commands[prog](path), env)
                walls[(prog, path)].append(wall)
                cpus[(prog, path)].append(cpu)

    med = lambda xs: statistics.median(xs) * 1000
    print(f"{'input':<22}{'norva ms':>10}{'mandoc ms':>11}{'ratio':>8}"
          f"{'norva cpu':>11}{'mandoc cpu':>12}{'cpu ratio':>11}")
    ok_all = True
    for path, label in inputs:
        nw, mw = med(walls[("norva", path)]), med(walls[("mandoc", path)])
        nc, mc = med(cpus[("norva", path)]), med(cpus[("mandoc", path)])
        print(f"{label:<22}{nw:>10.2f}{mw:>11.2f}{nw / mw:>8.3f}"
              f"{nc:>11.2f}{mc:>12.2f}{(nc / mc if mc else float('nan')):>11.3f}")
    for path, label in inputs[:2]:
        ratio = med(walls[("norva", path)]) / med(walls[("mandoc", path)])
        good = ratio <= TARGET_TIME_RATIO
        ok_all &= good
        print(f"  target norva <= 1/3 of mandoc on {label}: {ratio:.3f} {verdict(good)}")
    if mdoc:
        ratio = med(walls[("norva", mdoc[0])]) / med(walls[("mandoc", mdoc[0])])
        good = ratio <= TARGET_MDOC_RATIO
        ok_all &= good
        print(f"  target norva <= 1/2 of mandoc on {mdoc[1]}: {ratio:.3f} {verdict(good)}")
    if tables:
        ratio = med(walls[("norva", tables[0])]) / med(walls[("mandoc", tables[0])])
        good = ratio <= TARGET_TABLE_RATIO
        ok_all &= good
        print(f"  target norva <= 1/3 of mandoc on {tables[1]}: {ratio:.3f} {verdict(good)}")
    one, four = inputs[1][0], inputs[2][0]
    for prog in commands:
        growth = med(walls[(prog, four)]) / med(walls[(prog, one)])
        cpu_growth = med(cpus[(prog, four)]) / med(cpus[(prog, one)])
        line = f"  growth of {prog} for 4x input: wall {growth:.2f}x, cpu {cpu_growth:.2f}x"
        if prog == "norva":
            good = growth <= TARGET_GROWTH
            ok_all &= good
            line += (f" (target <= {TARGET_GROWTH}x) wall {verdict(good)}, "
                     f"cpu {verdict(cpu_growth <= TARGET_GROWTH)}")
        print(line)
    for path, label in inputs[:2] + ([tables] if tables else []):
        ratio = med(cpus[("norva", path)]) / med(cpus[("mandoc", path)])
        print(f"  cpu ratio on {label} (a steadier measure on a busy machine): {ratio:.3f} "
              f"{verdict(ratio <= TARGET_TIME_RATIO)}")

    print("\ninstructions of norva (callgrind):")
    counts = {}
    for path, label in inputs:
        out = os.path.join(workdir, f"callgrind.{os.path.basename(path)}")
        counts[path] = instructions(commands["norva"](path), env, out)
        print(f"  {label:<20}{counts[path]:>15,}")
    growth = counts[four] / counts[one]
    print(f"  growth for 4x input: {growth:.3f}x {verdict(growth <= TARGET_GROWTH)}")

    print("\npeak resident memory (KiB, /usr/bin/time -v):")
    print(f"  {'input':<20}{'norva':>10}{'mandoc':>10}")
    for path, label in inputs:
        n = peak_rss_kib(commands["norva"](path), env)
        m = peak_rss_kib(commands["mandoc"](path), env)
        good = 0 <= n <= TARGET_RSS_KIB
        ok_all &= good
        print(f"  {label:<20}{n:>10}{m:>10}  norva <= 4 MiB {verdict(good)}")

    if args.profile:
        out = os.path.join(workdir, f"callgrind.{os.path.basename(one)}")
        print(f"\nhot spots of norva on {inputs[1][1]} (callgrind_annotate, inclusive = no):")
        res = subprocess.run(["callgrind_annotate", out], stdout=subprocess.PIPE, text=True)
        lines = res.stdout.splitlines()
        start = next((i for i, l in enumerate(lines) if "file:function" in l), 0)
        for l in lines[start:start + 30]:
            print("  " + l)
        print(f"\nfiles kept in {workdir}")
    elif not args.keep:
        shutil.rmtree(workdir)

    print("\nall targets met" if ok_all else "\nsome targets MISSED")
    return 0 if ok_all else 1


if __name__ == "__main__":
    sys.exit(main())
