#!/usr/bin/env python3
"""Times norva's mode of many documents (-D) on the installed manual pages, next to mandoc.

    bench/many_documents.py [--norva BINARY] [--pages N] [--sample N] [--check K] [--keep DIR]

The pages are the files under /usr/share/man, of every section and language (symbolic links,
which name pages already counted, are left out); --pages N takes N of them, spread evenly over
the sorted list. Each is decompressed once into a temporary tree of the same layout, where the
programs run; stubs, whose non-empty lines are all .so lines, are skipped. Then:

  (a) norva -man -D OUT over all pages: xargs -P2 with as few processes as ARG_MAX allows, but at
      least two, as for mandoc (each norva process also formats on a thread for each core);
  (b) mandoc -Tascii over all pages the same way, its output to /dev/null;
  (c) mandoc -Tascii once per page (xargs -P2 -n1) on a sample of --sample pages, the time
      extrapolated to all pages.

Each line gives the wall-clock and the user+system CPU seconds and the pages per second (by wall
clock); then the ratios of norva's time to (b) and to (c), by both measures (targets: at most 1/2
and at most 1/5). On a busy machine the wall-clock figures wander; the CPU times are steadier.
With --check K, K pages chosen at random (--check all: every page) are also formatted each by a
run of its own (norva -man PAGE, two at a time), whose standard output must equal the file the
mode wrote.

norva reads the repository's lib/ (with TERM=dumb and LC_ALL=C, as does mandoc) and is timed as
a copy in the work directory, as an installed program is. Without --norva it is built in Release
mode in $BUILD_DIR (default build-bench). mandoc is /usr/bin/mandoc.
"""
import argparse
import bz2
import concurrent.futures
import gzip
import lzma
import math
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from compare import build_norva, installed_copy  # the same build and copy as the speed comparison

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANROOT = "/usr/share/man"
MANDOC = "/usr/bin/mandoc"
TARGET_BATCH_RATIO = 1 / 2
TARGET_SINGLE_RATIO = 1 / 5
OPENERS = {".gz": gzip.open, ".bz2": bz2.open, ".xz": lzma.open, ".lzma": lzma.open}


def installed_pages():
    """The page files under MANROOT in name order, without symbolic links."""
    pages = []
    for top, dirs, files in os.walk(MANROOT):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(top, name)
            if os.path.basename(top).startswith("man") and not os.path.islink(path):
                pages.append(path)
    return pages


def spread(items, count):
    """count items spread evenly over the list (all of them when count is None)."""
    if count is None or count >= len(items):
        return items
    step = len(items) / count
    return [items[int(i * step)] for i in range(count)]


def is_stub(data):
    lines = [line for line in data.splitlines() if line.strip()]
    return all(line.startswith(b".so") for line in lines)


def unpack(pages, tree):
    """Decompresses the pages into tree; returns their names relative to it and the stubs skipped."""
    names, stubs = [], 0
    for path in pages:
        stem, ext = os.path.splitext(path)
        opener = OPENERS.get(ext)
        with (opener or open)(path, "rb") as f:
            data = f.read()
        if is_stub(data):
            stubs += 1
            continue
        name = os.path.relpath(stem if opener else path, MANROOT)
        os.makedirs(os.path.join(tree, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(tree, name), "wb") as f:
            f.write(data)
        names.append(name)
    return names, stubs


def command_room(env):
    """The bytes of arguments a command may have: ARG_MAX less the environment and a margin."""
    env_bytes = sum(len(k) + len(v) + 2 + 8 for k, v in env.items())
    return os.sysconf("SC_ARG_MAX") - env_bytes - 4096


def timed_xargs(cmd, names, per_process, env, cwd, stdout):
    """Wall-clock and user+system CPU seconds of xargs -P2 running cmd over the names."""
    xargs = ["xargs", "-0", "-P2", "-n", str(per_process), "-s", str(command_room(env))] + cmd
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(xargs, input=b"\0".join(n.encode() for n in names), env=env, cwd=cwd,
                   stdout=stdout, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def check_outputs(norva, names, count, out, env, cwd):
    """Pages, chosen at random, whose separate run differs from the mode's file."""

    def differs(name):
        res = subprocess.run([norva, "-man", name], env=env, cwd=cwd, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        with open(os.path.join(out, name), "rb") as f:
            return f.read() != res.stdout

    chosen = random.Random(1).sample(names, min(count, len(names)))
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        return [name for name, bad in zip(chosen, pool.map(differs, chosen)) if bad]


def report(label, pages, wall, cpu):
    print(f"{label:<34} {wall:8.2f} s wall {cpu:8.2f} s cpu {pages / wall:9.1f} pages/s")


def ratio_line(label, norva, other, target):
    wall, cpu = norva[0] / other[0], norva[1] / other[1]
    verdict = "ok" if wall <= target else "MISSED"
    print(f"norva / {label:<26} {wall:8.3f} wall {cpu:10.3f} cpu  (target <= {target:.2f}: "
          f"{verdict})")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--norva", help="norva binary (default: a Release build in build-bench)")
    ap.add_argument("--pages", type=int, help="this many pages instead of all")
    ap.add_argument("--sample", type=int, default=500, help="pages for mandoc once per page")
    ap.add_argument("--check", default="0", metavar="K",
                    help="compare K pages (or all) with separate runs")
    ap.add_argument("--keep", help="work in this directory and keep it")
    args = ap.parse_args()
    if not os.path.exists(MANDOC):
        sys.exit(f"{MANDOC} is missing")

    work = args.keep or tempfile.mkdtemp(prefix="norva-many-")
    os.makedirs(work, exist_ok=True)
    try:
        norva = installed_copy(os.path.abspath(args.norva) if args.norva else build_norva(), work)
        tree, out = os.path.join(work, "pages"), os.path.join(work, "out")
        shutil.rmtree(out, ignore_errors=True)
        files = spread(installed_pages(), args.pages)
        names, stubs = unpack(files, tree)
        size = sum(os.path.getsize(os.path.join(tree, n)) for n in names)
        print(f"{len(names)} pages ({size / 1e6:.1f} MB) of {len(files)} files, {stubs} stubs "
              f"skipped")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "dumb", "LC_ALL": "C",
               "NORVALIB": os.path.join(REPO, "lib")}
        half = max(1, math.ceil(len(names) / 2))

        many = timed_xargs([norva, "-man", "-D", out], names, half, env, tree,
                           subprocess.DEVNULL)
        batch = timed_xargs([MANDOC, "-Tascii"], names, half, env, tree, subprocess.DEVNULL)
        sample = spread(names, args.sample)
        single = timed_xargs([MANDOC, "-Tascii"], sample, 1, env, tree, subprocess.DEVNULL)
        scale = len(names) / len(sample)
        single = (single[0] * scale, single[1] * scale)

        report("(a) norva -man -D", len(names), *many)
        report("(b) mandoc -Tascii, batched", len(names), *batch)
        report(f"(c) mandoc per page ({len(sample)}, scaled)", len(names), *single)
        ratio_line("(b) mandoc batched", many, batch, TARGET_BATCH_RATIO)
        ratio_line("(c) mandoc per page", many, single, TARGET_SINGLE_RATIO)

        check = len(names) if args.check == "all" else int(args.check)
        if check:
            differ = check_outputs(norva, names, check, out, env, tree)
            print(f"check: {min(check, len(names))} pages, {len(differ)} differ from a "
                  f"separate run")
            for name in differ:
                print(f"  differs: {name}")
            if differ:
                sys.exit(1)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
