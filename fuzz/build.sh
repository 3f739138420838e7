#!/usr/bin/env bash
# Builds norva and unstrike instrumented for AFL++ (with AddressSanitizer and UBSan) into
# build-afl/ at the top of the repository.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v afl-clang-fast++ >/dev/null || { echo "afl++ is needed: apt-get install afl++" >&2; exit 1; }
export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
cmake -S "$top" -B "$top/build-afl" -DCMAKE_C_COMPILER=afl-clang-fast \
  -DCMAKE_CXX_COMPILER=afl-clang-fast++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNORVA_TESTS=OFF -DNORVA_BENCH=OFF -DNORVA_STATIC=OFF >/dev/null
cmake --build "$top/build-afl" -j"${JOBS:-2}" --target norva unstrike
