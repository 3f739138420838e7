#!/usr/bin/env bash
# Formats every manual page installed under a manual tree (default /usr/share/man: all sections and
# languages) with the sanitizer build of norva and reports crashes, sanitizer reports and time-outs.
#
#   tests/tools/allpages.sh [NORVA_BINARY]
#
# Without a binary, norva is built with -DNORVA_SANITIZE=ON in $BUILD_DIR (default
# build-bench-asan). Environment: MANROOT (default /usr/share/man), JOBS (default 2), LIMIT
# (seconds per page, default 10), KEEP (a directory that receives the decompressed input and the
# diagnostics of every finding; default: a directory under /tmp, printed at the end).
#
# Pages are decompressed (.gz, .bz2, .xz, .zst) before formatting. A stub whose only request is
# ".so OTHER" is resolved: its target is formatted in its place unless the target is itself in the
# list (then the stub is skipped); a stub whose target cannot be found is skipped and counted.
# Symbolic links are skipped (their targets are formatted under their own names).
# The exit status is 0 when nothing was found, 1 otherwise.
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
manroot=${MANROOT:-/usr/share/man}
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
mkdir -p "$keep"

# Decompresses one page to standard output.
decompress() {
    case "$1" in
    *.gz) gzip -dc -- "$1" ;;
    *.bz2) bzip2 -dc -- "$1" ;;
    *.xz | *.lzma) xz -dc -- "$1" ;;
    *.zst) zstd -dcq -- "$1" ;;
    *) cat -- "$1" ;;
    esac
}
export -f decompress

# The target of a stub: a page whose only non-comment, non-blank line is ".so NAME". Prints the
# installed file that NAME names (looked up, with any compression suffix, relative to the
# directory above the page's section directory, then to the manual root), or nothing.
stubtarget() {
    local page=$1 so
    so=$(decompress "$page" 2>/dev/null | awk '
        /^[.'\'']\\"/ || /^[[:space:]]*$/ || /^\.$/ { next }
        { n++; line = $0 }
        END { if (n == 1 && line ~ /^\.so[ \t]+[^ \t]/) { sub(/^\.so[ \t]+/, "", line); print line } }')
    [[ -n $so ]] || return 0
    local base dir cand
    base=$(dirname "$(dirname "$page")")
    for dir in "$base" "$MANROOT_ABS"; do
        for cand in "$dir/$so" "$dir/$so".gz "$dir/$so".bz2 "$dir/$so".xz "$dir/$so".zst; do
            if [[ -f $cand ]]; then
                realpath -- "$cand"
                return 0
            fi
        done
    done
    echo "-"
}
export -f stubtarget

# Formats one page; prints one result line "KIND PAGE [DETAIL]" for anything but a clean run
# (KIND: crash, sanitizer, timeout, stub-skipped, stub-dangling, stub-resolved).
formatpage() {
    local page=$1 input=$1 target tmp status err
    target=$(stubtarget "$page")
    if [[ $target == "-" ]]; then
        echo "stub-dangling $page"
        return 0
    elif [[ -n $target ]]; then
        if grep -qxF -- "$target" "$WORK/list"; then
            echo "stub-skipped $page"
            return 0
        fi
        echo "stub-resolved $page $target"
        input=$target
    fi
    tmp=$(mktemp -d "$WORK/p.XXXXXX")
    decompress "$input" >"$tmp/page" 2>/dev/null
    (cd "$tmp" && TERM=dumb NORVALIB=$NORVALIB_DIR \
        ASAN_OPTIONS=exitcode=99:detect_leaks=1 UBSAN_OPTIONS=exitcode=98:print_stacktrace=1 \
        timeout -s KILL "$LIMIT" "$NORVA" -man page >/dev/null 2>err) 2>/dev/null
    status=$?
    err=$tmp/err
    local kind=""
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$err"; then
        kind=sanitizer
    elif [[ $status -eq 137 || $status -eq 124 ]]; then
        kind=timeout
    elif [[ $status -gt 2 ]]; then
        kind=crash
    fi
    if [[ -n $kind ]]; then
        local name
        name=$(echo "$page" | sed "s|^$MANROOT_ABS/||; s|/|_|g")
        cp "$tmp/page" "$KEEP/$name.in"
        cp "$err" "$KEEP/$name.err"
        echo "$kind $page status=$status"
    fi
    rm -rf "$tmp"
}
export -f formatpage

MANROOT_ABS=$(realpath "$manroot")
export MANROOT_ABS NORVA=$bin NORVALIB_DIR=$repo/lib LIMIT=$limit WORK=$work KEEP=$keep

find "$MANROOT_ABS" -type f | sort >"$work/list"
total=$(wc -l <"$work/list")
links=$(find "$MANROOT_ABS" -type l | wc -l)
echo "formatting $total pages under $MANROOT_ABS with $bin ($jobs in parallel, ${limit}s each;" \
    "$links symbolic links skipped)"
start=$(date +%s)
tr '\n' '\0' <"$work/list" | xargs -0 -n 1 -P "$jobs" bash -c 'formatpage "$1"' _ >"$work/results"
end=$(date +%s)

count() { grep -c "^$1 " "$work/results"; }
echo "done in $((end - start)) s"
echo "stubs: $(count stub-skipped) skipped (target formatted itself), $(count stub-resolved)" \
    "resolved to their target, $(count stub-dangling) with no target found"
found=0
for kind in crash sanitizer timeout; do
    n=$(count $kind)
    echo "$kind: $n"
    grep "^$kind " "$work/results" | sed 's/^/  /'
    found=$((found + n))
done
if [[ $found -gt 0 ]]; then
    echo "inputs and diagnostics of the findings: $keep"
    exit 1
fi
[[ -z $userkeep ]] && rm -rf "$keep"
exit 0
