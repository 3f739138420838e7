#!/bin/sh
# hostile.sh: runs norva (and unstrike) on generated hostile input -- deep nesting of each
# construct, endless lines, loops that grow strings, macros and diversions, .so of a device and
# of itself, binary files -- and checks that each run ends within 10 seconds, in at most 64 MB,
# and not by a signal. Prints one row per run and exits 1 when any row fails.
#
#   tests/tools/hostile.sh [NORVA [UNSTRIKE]]     (defaults: build/norva, build/unstrike)
#
# NORVALIB defaults to the repository's lib/. The inputs are written to a temporary directory.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
norva=${1:-$here/build/norva}
unstrike=${2:-$here/build/unstrike}
: "${NORVALIB:=$here/lib}"
export NORVALIB
timelimit=10
memlimit=65536 # kilobytes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

printf '%-28s %6s %7s %6s  %s\n' case seconds MB status 'first message'

# run NAME COMMAND...: one run, its input already in place; standard input is empty.
run() {
    name=$1
    shift
    start=$(date +%s.%N)
    timeout -s KILL $((timelimit + 5)) /usr/bin/time -v -o "$work/time" "$@" \
        </dev/null >"$work/out" 2>"$work/err"
    end=$(date +%s.%N)
    report "$name" "$start" "$end"
}

# report NAME START END: the row of the run just made.
report() {
    seconds=$(echo "$3 - $2" | bc)
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    status=$(sed -n 's/.*Exit status: //p' "$work/time")
    signal=$(sed -n 's/.*Command terminated by signal //p' "$work/time")
    message=$(head -c 300 "$work/err" | head -n 1 | cut -c 1-70)
    verdict=ok
    [ -n "$signal" ] && { verdict="signal $signal"; status=-; }
    [ -z "$kb" ] && { verdict=killed; kb=0; status=-; }
    [ "$(echo "$seconds > $timelimit" | bc)" = 1 ] && verdict=slow
    [ "$kb" -gt "$memlimit" ] && verdict=big
    [ "$verdict" = ok ] || failed=1
    printf '%-28s %6.2f %7.1f %6s  %s%s\n' "$1" "$seconds" "$(echo "$kb / 1024" | bc -l)" \
        "$status" "$( [ "$verdict" = ok ] || echo "FAIL($verdict) ")" "$message"
}

# gen NAME PYTHON: writes $work/NAME.tr from a Python expression that prints the document.
gen() {
    python3 -c "import sys; sys.stdout.write($2)" >"$work/$1.tr"
}

for n in 1000 10000 100000 1000000; do
    gen if "'.if 1 '*$n + 'deep\n'"
    gen ie "'.ie 1 '*$n + 'deep\n'"
    gen nop "'.nop '*$n + 'deep\n'"
    gen block "'.if 1 \\\\{\\\\\n'*$n + 'deep\n' + '.\\\\}\n'*$n"
    gen while "'.nr i 1\n' + '.while \\\\ni '*$n + '.nr i 0\n'"
    gen macros "''.join('.de m%d\n.m%d\n..\n' % (i, i + 1) for i in range($n)) + '.m0\n'"
    gen strings "'.ds s0 x\n' + ''.join('.ds s%d \\\\*[s%d]\n' % (i, i - 1) for i in range(1, $n)) + '\\\\*[s%d]\n' % ($n - 1)"
    gen names "'\\\\*[' * $n + 'x' + ']' * $n + '\n'"
    gen registers "'\\\\n[' * $n + 'x' + ']' * $n + '\n'"
    gen width "'\\\\w\'' * $n + 'x' + '\'' * $n + '\n'"
    gen overstrike "'\\\\o\'' * $n + 'x' + '\'' * $n + '\n'"
    gen zerowidth "'\\\\Z\'' * $n + 'x' + '\'' * $n + '\n'"
    gen chars "'.char \\\\[c0] x\n' + ''.join('.char \\\\[c%d] \\\\[c%d]\n' % (i, i - 1) for i in range(1, $n)) + '\\\\[c%d]\n' % ($n - 1)"
    gen parens "'.nr x ' + '(' * $n + '1' + ')' * $n + '\n\\\\nx\n'"
    gen tables "'.TS\nl.\nT{\n' * $n + 'x\n' + 'T}\n.TE\n' * $n"
    gen lists "'.Dd today\n.Dt X 1\n.Os\n.Sh NAME\n' + '.Bl -bullet\n.It\n' * $n + 'x\n' + '.El\n' * $n"
    gen displays "'.Dd today\n.Dt X 1\n.Os\n.Sh NAME\n' + '.Bd -literal\n' * $n + 'x\n' + '.Ed\n' * $n"
    gen inline "'.Dd today\n.Dt X 1\n.Os\n.Sh NAME\n.Op ' + 'Op ' * $n + 'x\n'"
    for c in if ie nop block while macros strings names registers width overstrike zerowidth \
        chars parens tables; do
        run "$c $n" "$norva" "$work/$c.tr"
    done
    for c in lists displays inline; do
        run "$c $n" "$norva" -mdoc "$work/$c.tr"
    done
done

# Endless and binary input.
run "file /dev/zero" "$norva" /dev/zero
printf 'before\n.so /dev/zero\nafter\n' >"$work/sozero.tr"
run ".so /dev/zero" "$norva" "$work/sozero.tr"
printf 'before\n.so /dev/urandom\nafter\n' >"$work/sorandom.tr"
run ".so /dev/urandom" "$norva" "$work/sorandom.tr"
printf 'x\n.so %s/self.tr\n' "$work" >"$work/self.tr"
run ".so itself" "$norva" "$work/self.tr"
printf 'x\n.nx %s/next.tr\n' "$work" >"$work/next.tr"
run ".nx itself" "$norva" "$work/next.tr"
run "binary file" "$norva" "$norva"
head -c 30000000 /dev/urandom >"$work/random.bin"
run "30 MB of random bytes" "$norva" "$work/random.bin"
python3 -c "import sys; sys.stdout.write('x' * 50000000)" >"$work/long.tr"
run "50 MB line" "$norva" "$work/long.tr"

# Loops that grow what they store.
gen growstring "'.ds s x\n' + '.while 1 .as s \\\\*s\n' * 1000"
gen appendstring "'.ds s x\n' + '.while 1 .as s xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n' * 1000"
gen appendbyte "'.ds s x\n.while 1 \\\\{\\\\\n' + '.as s x\n' * 100 + '.\\\\}\n'"
gen growmacro "'.de m\nx\n..\n' + '.while 1 \\\\{\\\\\n.am m\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n..\n.\\\\}\n' * 1000"
gen manystrings "'.nr i 0 1\n' + '.while 1 .ds s\\\\n+i xxxxxxxxxxxxxxxxxxxxxxxx\n' * 1000"
gen manyregisters "'.nr i 0 1\n' + '.while 1 .nr r\\\\n+i 1\n' * 1000"
gen divert "'.di d\n' + '.while 1 .nop some words in a diversion that never ends\n' * 1000"
for c in growstring appendstring appendbyte growmacro manystrings manyregisters divert; do
    run "$c" "$norva" "$work/$c.tr"
done

# unstrike.
run "unstrike binary file" "$unstrike" "$norva"
run "unstrike random bytes" "$unstrike" "$work/random.bin"
run "unstrike 50 MB line" "$unstrike" "$work/long.tr"

exit $failed
