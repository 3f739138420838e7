#!/usr/bin/env bash
# Runs one AFL++ campaign for a given time: fuzz/run.sh TARGET SECONDS
#   TARGET: norva (a document, no macro package), norva-man (a document with -man), norva-mdoc
#   (a document with -mdoc) or unstrike.
# Findings are in build-afl/findings/TARGET/default/{crashes,hangs}.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?target: norva, norva-man, norva-mdoc or unstrike}
seconds=${2:-1800}
[ -x "$top/build-afl/norva" ] || "$top/fuzz/build.sh"
[ -d "$top/build-afl/seeds" ] || python3 "$top/fuzz/seeds.py" "$top/build-afl/seeds"

export NORVALIB="$top/lib" AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export AFL_NO_UI=1 AFL_QUIET=1 AFL_NO_AFFINITY=1
case $target in
  norva) seeds=norva; cmd=("$top/build-afl/norva" @@) ;;
  norva-man) seeds=norva; cmd=("$top/build-afl/norva" -man @@) ;;
  norva-mdoc) seeds=norva; cmd=("$top/build-afl/norva" -mdoc @@) ;;
  unstrike) seeds=unstrike; cmd=("$top/build-afl/unstrike" @@) ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac
mkdir -p "$top/build-afl/findings"
dict=()
[ "$seeds" = norva ] && dict=(-x "$top/fuzz/roff.dict")
[ "$target" = norva-mdoc ] && dict+=(-x "$top/fuzz/mdoc.dict")
[ "$seeds" = unstrike ] && dict=(-x "$top/fuzz/unstrike.dict")
exec afl-fuzz -V "$seconds" -t 2000 -m none "${dict[@]}" -i "$top/build-afl/seeds/$seeds" \
  -o "$top/build-afl/findings/$target" -- "${cmd[@]}"
