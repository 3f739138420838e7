#!/usr/bin/env bash
# Throughput of unstrike on a large overstruck document, next to a plain copy (cat) and col -b.
#
#   bench/unstrike_throughput.sh [UNSTRIKE_BINARY]
#
# Without a binary, unstrike is built in Release mode in $BUILD_DIR (default build-bench-unstrike).
# SIZE_MB (default 50) sets the document size, RUNS (default 5) the runs per program; the median
# time of each program is printed with its throughput.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${SIZE_MB:-50}
runs=${RUNS:-5}

if [[ $# -ge 1 ]]; then
    bin=$(realpath "$1")
else
    build=${BUILD_DIR:-$repo/build-bench-unstrike}
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNORVA_TESTS=OFF \
        -DNORVA_BENCH=OFF >/dev/null
    cmake --build "$build" --target unstrike >/dev/null
    bin=$build/unstrike
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
doc=$work/doc.txt

# One block of formatter-like output: lines of about 70 characters in which roughly one word in
# five is bold (each character struck twice) and one in eight underlined.
awk 'BEGIN {
    srand(1)
    split("the quick brown fox jumps over lazy dog while formatter writes pages of text " \
          "with headers footers and titles in fixed width lines", words, " ")
    n = length(words)
    for (line = 0; line < 16000; line++) {
        text = ""; width = 0
        while (width < 64) {
            w = words[int(rand() * n) + 1]; r = rand(); word = ""
            for (i = 1; i <= length(w); i++) {
                c = substr(w, i, 1)
                if (r < 0.2) word = word c "\b" c
                else if (r < 0.325) word = word "_\b" c
                else word = word c
            }
            text = text (width ? " " : "") word; width += length(w) + 1
        }
        print text
    }
}' >"$work/block.txt"

block_bytes=$(stat -c %s "$work/block.txt")
copies=$(((size_mb * 1024 * 1024 + block_bytes - 1) / block_bytes))
for ((i = 0; i < copies; i++)); do cat "$work/block.txt"; done >"$doc"
doc_bytes=$(stat -c %s "$doc")

# Prints the median wall time and the median processor time (user and system) in seconds of RUNS
# runs of the command, input from the document. Output goes to /dev/null: into a regular file, cat
# copies inside the kernel without reading. On a busy machine the processor time is the steadier.
median_seconds() {
    local r
    for ((r = 0; r < runs; r++)); do
        TIMEFORMAT='%3R %3U %3S'
        { time "$@" <"$doc" >/dev/null 2>&1; } 2>&1
    done | awk -v runs="$runs" '
        { wall[NR] = $1; cpu[NR] = $2 + $3 }
        function median(a,    i, j, t) {
            for (i = 2; i <= runs; i++)
                for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            return (runs % 2) ? a[(runs + 1) / 2] : (a[runs / 2] + a[runs / 2 + 1]) / 2
        }
        END { printf "%.3f %.3f\n", median(wall), median(cpu) }'
}

report() {
    local name=$1 wall cpu
    shift
    read -r wall cpu < <(median_seconds "$@")
    awk -v name="$name" -v w="$wall" -v c="$cpu" -v b="$doc_bytes" 'BEGIN {
        mb = b / 1048576
        printf "%-12s wall %7.3f s %8.1f MB/s   cpu %7.3f s %8.1f MB/s\n", name, w, mb / w, c,
            (c > 0 ? mb / c : 0)
    }'
}

printf 'document: %d bytes, median of %d runs\n' "$doc_bytes" "$runs"
report "cat" cat
if command -v col >/dev/null; then
    report "col -b" env LC_ALL=C col -b
else
    echo "col -b       (col not installed)"
fi
report "unstrike -" "$bin" -
report "unstrike -U" "$bin" -U
report "unstrike" "$bin"
