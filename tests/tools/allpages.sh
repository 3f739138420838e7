#!/usr/bin/env bash
# Formats every manual page installed under a manual tree (default /usr/share/man: all sections and
# languages) with the sanitizer build of norva and reports crashes, sanitizer reports and time-outs.
#
#   tests/tools/allpages.sh [NORVA_BINARY]
#   PAGELIST=FILE tests/tools/allpages.sh [NORVA_BINARY]
#
# Without a binary, norva is built with -DNORVA_SANITIZE=ON in $BUILD_DIR (default
# build-bench-asan). Environment: MANROOT (default /usr/share/man), JOBS (default 2), LIMIT
# (seconds per page, default 10), PAGELIST (a file of page paths, one a line, absolute or relative
# to MANROOT, e.g. the pages with tables from `zgrep -l '^\.TS' man*/*.gz` run in MANROOT: only
# those are formatted, instead of the whole tree), KEEP (a directory that receives the
# decompressed input and the diagnostics of every finding; default: a directory under /tmp,
# printed when there are findings).
#
# All pages are first decompressed (.gz, .bz2, .xz, .zst) into a work directory. A stub whose only
# request is ".so OTHER" is resolved: its target is formatted in its place unless the target is
# itself in the list (then the stub is skipped); a stub whose target can't be found is skipped and
# counted. Symbolic links are skipped (their targets are formatted under their own names).
# The exit status is 0 when nothing was found, 1 otherwise.
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
manroot=$(realpath "${MANROOT:-/usr/share/man}")
jobs=${JOBS:-2}
limit=${LIMIT:-10}

if [[ $# -ge 1 ]]; then
    bin=$(realpath "$1")
else
    build=${BUILD_DIR:-$repo/build-bench-asan}
    cmake -S "$repo" -B "$build" -DNORVA_SANITIZE=ON -DNORVA_BENCH=OFF >/dev/null || exit 2
    cmake --build "$build" --target norva -j"$jobs" >/dev/null || exit 2
    bin=$build/norva
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
userkeep=${KEEP:-}
keep=${KEEP:-$(mktemp -d /tmp/allpages.XXXXXX)}
mkdir -p "$keep" "$work/pages" "$work/err"

# Decompress every page once, resolve the stubs; write "NUMBER<TAB>PAGE" rows to the index and the
# stub counts to stubs.
python3 - "$manroot" "$work" "${PAGELIST:-}" <<'EOF'
import bz2, gzip, lzma, os, re, subprocess, sys

root, work, pagelist = sys.argv[1], sys.argv[2], sys.argv[3]

def read(path):
    if path.endswith(".gz"):
        return gzip.open(path).read()
    if path.endswith(".bz2"):
        return bz2.open(path).read()
    if path.endswith((".xz", ".lzma")):
        return lzma.open(path).read()
    if path.endswith(".zst"):
        return subprocess.run(["zstd", "-dcq", path], stdout=subprocess.PIPE).stdout
    return open(path, "rb").read()

def stub_target(data):
    lines = [l for l in data.splitlines()
             if l.strip() and not re.match(rb"^[.']\\\"", l) and l.strip() != b"."]
    if len(lines) == 1:
        m = re.match(rb"^\.so[ \t]+(\S+)", lines[0])
        if m:
            return m.group(1).decode("latin-1")
    return None

def find_target(page, name):
    for base in (os.path.dirname(os.path.dirname(page)), root):
        for suffix in ("", ".gz", ".bz2", ".xz", ".zst"):
            cand = os.path.join(base, name + suffix)
            if os.path.isfile(cand):
                return os.path.realpath(cand)
    return None

pages = []
if pagelist:
    with open(pagelist) as f:
        for line in f:
            path = os.path.join(root, line.strip())
            if line.strip() and not os.path.islink(path) and os.path.isfile(path):
                pages.append(path)
else:
    for dirpath, dirs, files in os.walk(root):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(dirpath, f)
            if not os.path.islink(path) and os.path.isfile(path):
                pages.append(path)
listed = set(pages)
counts = {"skipped": 0, "resolved": 0, "dangling": 0, "unreadable": 0}
with open(os.path.join(work, "index"), "w") as index:
    for n, page in enumerate(pages):
        try:
            data = read(page)
        except Exception:
            counts["unreadable"] += 1
            continue
        name = stub_target(data)
        if name is not None:
            target = find_target(page, name)
            if target is None:
                counts["dangling"] += 1
                continue
            if target in listed:
                counts["skipped"] += 1
                continue
            counts["resolved"] += 1
            data = read(target)
        with open(os.path.join(work, "pages", str(n)), "wb") as out:
            out.write(data)
        index.write(f"{n}\t{page}\n")
with open(os.path.join(work, "stubs"), "w") as f:
    f.write(f"{len(pages)} files; stubs: {counts['skipped']} skipped (target formatted itself), "
            f"{counts['resolved']} resolved to their target, {counts['dangling']} with no target "
            f"found; {counts['unreadable']} unreadable\n")
EOF

# Formats the numbered pages given as arguments, in the pages directory; prints "KIND NUMBER
# STATUS" for a crash, a sanitizer report or a time-out.
formatpages() {
    local n status kind err
    for n; do
        err=$WORK/err/$n
        TERM=dumb NORVALIB=$NORVALIB_DIR ASAN_OPTIONS=exitcode=99:detect_leaks=1 \
            UBSAN_OPTIONS=exitcode=98:print_stacktrace=1 \
            timeout -s KILL "$LIMIT" "$NORVA" -man "$n" >/dev/null 2>"$err"
        status=$?
        kind=""
        if [[ $status -eq 98 || $status -eq 99 ]] ||
            grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$err"; then
            kind=sanitizer
        elif [[ $status -eq 124 || $status -eq 137 ]]; then
            kind=timeout
        elif [[ $status -gt 2 ]]; then
            kind=crash
        fi
        if [[ -n $kind ]]; then
            echo "$kind $n status=$status"
        else
            rm -f "$err"
        fi
    done
}
export -f formatpages
export NORVA=$bin NORVALIB_DIR=$repo/lib LIMIT=$limit WORK=$work

total=$(wc -l <"$work/index")
echo "$(cat "$work/stubs")"
echo "formatting $total pages from $manroot with $bin ($jobs in parallel, ${limit}s each)"
start=$(date +%s)
(cd "$work/pages" && cut -f1 "$work/index" | xargs -n 32 -P "$jobs" \
    bash -c 'formatpages "$@"' _) >"$work/results" 2>/dev/null
end=$(date +%s)
echo "done in $((end - start)) s"

found=0
for kind in crash sanitizer timeout; do
    n=$(grep -c "^$kind " "$work/results")
    echo "$kind: $n"
    while read -r _ num status; do
        page=$(awk -F'\t' -v n="$num" '$1 == n { print $2 }' "$work/index")
        name=$(echo "${page#"$manroot"/}" | tr / _)
        cp "$work/pages/$num" "$keep/$name.in"
        cp "$work/err/$num" "$keep/$name.err"
        echo "  $page $status"
    done < <(grep "^$kind " "$work/results")
    found=$((found + n))
done
if [[ $found -gt 0 ]]; then
    echo "inputs and diagnostics of the findings: $keep"
    exit 1
fi
[[ -z $userkeep ]] && rm -rf "$keep"
exit 0
