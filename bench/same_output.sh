#!/usr/bin/env bash
# Checks that two builds of norva behave identically on real manual pages: formats each page with
# both (norva -man, the repository's lib/) and compares standard output, standard error and exit
# status byte for byte. Used to show that a speed change keeps the behaviour.
#
#   bench/same_output.sh OLD_NORVA NEW_NORVA [PAGES] [all]
#
# PAGES (default 400) pages are taken in name order, every k-th one, from the section 1, 5 and 8
# pages under /usr/share/man (non-stubs, decompressed), or with "all" from the pages of every
# section and language; bash.1 is always among them. Both programs run in the caller's locale
# (LC_ALL=C.UTF-8 checks the UTF-8 output). OLD_LIB=DIR gives the old build its own library
# directory (default: the repository's lib/, for both). Prints the differing pages; the exit
# status is 1 when any page differs.
set -uo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 OLD_NORVA NEW_NORVA [PAGES]" >&2
    exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
want=${3:-400}
scope=${4:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ $scope == all ]]; then
    find /usr/share/man -type f -name '*.gz' | sort >"$work/all"
else
    find /usr/share/man/man1 /usr/share/man/man5 /usr/share/man/man8 -type f -name '*.gz' | sort \
        >"$work/all"
fi
total=$(wc -l <"$work/all")
step=$((total / want > 0 ? total / want : 1))
{
    awk -v s="$step" 'NR % s == 0' "$work/all"
    ls /usr/share/man/man1/bash.1.gz 2>/dev/null
} | head -n "$((want + 1))" >"$work/chosen"

# Both programs run as "norva", the name their diagnostics carry.
oldlib=$(realpath "${OLD_LIB:-$repo/lib}")
run() { # binary page outprefix [libdir]
    (cd "$work" && TERM=dumb NORVALIB=${4:-$repo/lib} bash -c 'exec -a norva "$0" -man "$1"' "$1" "$2" \
        >"$3.out" 2>"$3.err"
        echo $? >"$3.status")
}

n=0
differ=0
while read -r page; do
    gzip -dc "$page" >"$work/page" 2>/dev/null || continue
    grep -qvE '^(\.so .*|)$' "$work/page" || continue # a stub
    n=$((n + 1))
    run "$old" page "$work/a" "$oldlib"
    run "$new" page "$work/b"
    for part in out err status; do
        if ! cmp -s "$work/a.$part" "$work/b.$part"; then
            echo "differs ($part): $page"
            differ=$((differ + 1))
            break
        fi
    done
done <"$work/chosen"
echo "$n pages compared, $differ differ"
[[ $differ -eq 0 ]]
