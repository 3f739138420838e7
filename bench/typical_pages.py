#!/usr/bin/env python3
"""Times norva on the pages people open most: installed pages of median size, one process each.

    bench/typical_pages.py [--norva BINARY] [--pages N] [--size BYTES] [--rounds R] [--keep DIR]
                           [--utf8] [--no-snapshots]

The pages are the N installed manual pages (default 100; at least 80 are asked for) of the man
language in sections 1 to 8 whose size is nearest the median size of all of them (decompressed;
about 3 KB here, where most are section 1), or nearest --size BYTES (5000: the mean size of the
pages that bench/many_documents.py formats), decompressed once into a work directory. Each round runs, for every page in turn, three programs
one after another in an order that rotates from page to page: norva -man PAGE, mandoc -Tascii
PAGE, and a static program that does nothing (compiled here), whose time is the floor that every
process pays (fork, exec, exit). Each is started with posix_spawn and waited for with wait4, so
that its wall-clock time and its own user+system CPU time are taken alone, output to /dev/null.

Per round the mean time a page of each program is taken; the medians over the rounds are printed,
with norva's time above the floor against mandoc's (target: at most 1/4) and the plain ratio of
the wall-clock times. norva reads the repository's lib/ (TERM=dumb, LC_ALL=C as for mandoc, or
C.UTF-8 and -Tutf8 with --utf8) with the snapshot of its library state that the first run makes
(snapshot/snapshot.h); --no-snapshots times it without (NORVACACHE empty and no snapshot beside the
library). norva is timed as a copy in the work directory, as an installed program is; without
--norva it is built in Release mode in $BUILD_DIR (default build-bench).
"""
import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from compare import build_norva, installed_copy

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANROOT = "/usr/share/man"
MANDOC = "/usr/bin/mandoc"
TARGET_ABOVE_FLOOR = 1 / 4
MIN_PAGES = 80
NOTHING = "int main(void) { return 0; }\n"


def man_pages():
    """(size, path, data) of the installed pages of the man language in sections 1 to 8."""
    pages = []
    for section in range(1, 9):
        top = os.path.join(MANROOT, f"man{section}")
        if not os.path.isdir(top):
            continue
        for name in sorted(os.listdir(top)):
            path = os.path.join(top, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            opener = gzip.open if name.endswith(".gz") else open
            try:
                with opener(path, "rb") as f:
                    data = f.read()
            except OSError:
                continue
            lines = [l for l in data.splitlines() if l.strip() and not l.startswith(b'.\\"')]
            if not lines or lines[0].startswith(b".so") or b"\n.Dd" in b"\n" + data:
                continue  # a stub, or a page of the semantic manual language
            pages.append((len(data), path, data))
    return pages


def typical_pages(count, size=None):
    """The count pages nearest the size (default: the median size), the median size and the
    number of pages."""
    pages = man_pages()
    median = statistics.median(size for size, _, _ in pages)
    target = size or median
    nearest = sorted(pages, key=lambda p: (abs(p[0] - target), p[1]))[:count]
    return sorted(nearest, key=lambda p: p[1]), median, len(pages)


def nothing_program(work):
    source, program = os.path.join(work, "nothing.c"), os.path.join(work, "nothing")
    with open(source, "w") as f:
        f.write(NOTHING)
    subprocess.run(["cc", "-O2", "-static", "-o", program, source], check=True)
    return program


def run_once(argv, env, cwd):
    """Wall-clock and user+system CPU seconds of one process, its output to /dev/null."""
    null = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
    old = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.chdir(old)
        os.close(null)
    if os.waitstatus_to_exitcode(status) < 0:
        sys.exit(f"{argv[0]} ended by a signal")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--norva", help="norva binary (default: a Release build in build-bench)")
    ap.add_argument("--pages", type=int, default=100, help=f"pages (at least {MIN_PAGES})")
    ap.add_argument("--size", type=int, help="pages nearest this size instead of the median")
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--keep", help="work in this directory and keep it")
    ap.add_argument("--utf8", action="store_true", help="C.UTF-8 and mandoc -Tutf8")
    ap.add_argument("--no-snapshots", action="store_true", help="norva without snapshots")
    args = ap.parse_args()
    if args.pages < MIN_PAGES:
        sys.exit(f"at least {MIN_PAGES} pages")
    if not os.path.exists(MANDOC):
        sys.exit(f"{MANDOC} is missing")

    work = args.keep or tempfile.mkdtemp(prefix="norva-typical-")
    os.makedirs(work, exist_ok=True)
    try:
        norva = installed_copy(os.path.abspath(args.norva) if args.norva else build_norva(), work)
        nothing = nothing_program(work)
        pages, median, total = typical_pages(args.pages, args.size)
        tree = os.path.join(work, "pages")
        os.makedirs(tree, exist_ok=True)
        names = []
        for i, (_, path, data) in enumerate(pages):
            name = f"{i:03d}-{os.path.basename(path).removesuffix('.gz')}"
            with open(os.path.join(tree, name), "wb") as f:
                f.write(data)
            names.append(name)
        sizes = [size for size, _, _ in pages]
        print(f"{len(pages)} pages of {total}, median size {median / 1000:.1f} KB "
              f"(these {min(sizes) / 1000:.1f} to {max(sizes) / 1000:.1f} KB)")

        lib = os.path.join(REPO, "lib")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "dumb",
               "LC_ALL": "C.UTF-8" if args.utf8 else "C", "NORVALIB": lib}
        if args.no_snapshots:
            env["NORVACACHE"] = ""
        device = "-Tutf8" if args.utf8 else "-Tascii"
        programs = {
            "norva": lambda page: [norva, "-man", page],
            "mandoc": lambda page: [MANDOC, device, "-man", page],
            "floor": lambda page: [nothing],
        }
        order = list(programs)
        for name in names:  # a warm-up: page cache, and norva's snapshot
            for program in order:
                run_once(programs[program](name), env, tree)

        rounds = {program: ([], []) for program in order}
        for _ in range(args.rounds):
            totals = {program: [0.0, 0.0] for program in order}
            for i, name in enumerate(names):
                for program in order[i % 3:] + order[:i % 3]:
                    wall, cpu = run_once(programs[program](name), env, tree)
                    totals[program][0] += wall
                    totals[program][1] += cpu
            for program in order:
                rounds[program][0].append(totals[program][0] / len(names))
                rounds[program][1].append(totals[program][1] / len(names))

        med = {p: (statistics.median(w), statistics.median(c)) for p, (w, c) in rounds.items()}
        for program in order:
            wall, cpu = med[program]
            print(f"{program:<8} {wall * 1000:7.3f} ms wall {cpu * 1000:7.3f} ms cpu a page "
                  f"(rounds: {min(rounds[program][0]) * 1000:.3f} to "
                  f"{max(rounds[program][0]) * 1000:.3f} ms wall)")
        floor_wall, floor_cpu = med["floor"]
        above = (med["norva"][0] - floor_wall) / (med["mandoc"][0] - floor_wall)
        above_cpu = (med["norva"][1] - floor_cpu) / (med["mandoc"][1] - floor_cpu)
        verdict = "ok" if above <= TARGET_ABOVE_FLOOR else "MISSED"
        print(f"norva / mandoc above the floor: {above:.3f} wall, {above_cpu:.3f} cpu "
              f"(target <= {TARGET_ABOVE_FLOOR:.2f}: {verdict})")
        print(f"norva / mandoc: {med['norva'][0] / med['mandoc'][0]:.3f} wall, "
              f"{med['norva'][1] / med['mandoc'][1]:.3f} cpu")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
