# The bounds on hostile input that only a long input meets, each with its message, the status 1
# and (where the run goes on) the rest of the document formatted: a file longer than 16 MiB, a
# file that goes on to itself with .nx, strings and macros holding more than 32 MiB, a running
# loop of more than 8 MiB, a table of more than 100000 lines, long texts set inside one another,
# mdoc blocks nested more than 100 deep; and the budgets of a viewer. -DNORVA=... -DLIBDIR=... -DWORK=... [-DSANITIZED=ON]
include(${CMAKE_CURRENT_LIST_DIR}/../install/common.cmake)
fresh_dir("${WORK}")
set(ENV{NORVALIB} "${LIBDIR}")
unset(ENV{LC_ALL})
unset(ENV{LC_CTYPE})
unset(ENV{LANG})

# bound(name message goes_on args...): norva with args in WORK ends with status 1 and the message
# on standard error; with goes_on, the line "after" of the document is formatted too.
function(bound name message goes_on)
  execute_process(COMMAND "${NORVA}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${message}" at)
  check(NOT at EQUAL -1 MESSAGE "${name}: no message \"${message}\" in: ${err}")
  check(status EQUAL 1 MESSAGE "${name}: status ${status}")
  string(FIND "${out}" "before" before)
  check(NOT before EQUAL -1 MESSAGE "${name}: the output set before the bound is lost")
  string(FIND "${out}" "after" after)
  if(goes_on)
    check(NOT after EQUAL -1 MESSAGE "${name}: the rest of the document is not formatted")
  else()
    check(after EQUAL -1 MESSAGE "${name}: the run went on after a bound that ends it")
  endif()
endfunction()

string(REPEAT "x" 1000 kilo)

# A file of 17 MiB of short lines, included: its first 16 MiB are read, then the includer goes on.
string(REPEAT "${kilo}\n" 1024 mebi)
file(WRITE "${WORK}/big.tr" "")
foreach(i RANGE 1 17)
  file(APPEND "${WORK}/big.tr" "${mebi}")
endforeach()
file(WRITE "${WORK}/includes.tr" "before\n.so big.tr\nafter\n")
bound(file "input file longer than 16777216 bytes" TRUE includes.tr)

# A file that goes on to itself.
file(WRITE "${WORK}/next.tr" "before\n.nx next.tr\n")
bound(nx "more than 1000 files with .nx" FALSE next.tr)

# A string of 1000000 bytes copied into 40 strings: 40 MB held, which ends the run (the line
# before is broken first: a line still being filled is not written).
file(WRITE "${WORK}/strings.tr" "before\n.br\n.ds s ${kilo}\n")
foreach(i RANGE 1 10)
  file(APPEND "${WORK}/strings.tr" ".as s \\*s\n")
endforeach()
file(APPEND "${WORK}/strings.tr" ".nr i 0 1\n.while \\n+i<40 .ds t\\ni \\*s\nafter\n")
bound(strings "strings and macros hold more than 33554432 bytes" FALSE strings.tr)

# A loop whose body is 9000 lines of 1000 bytes: it is not run, and the document goes on.
string(REPEAT ".ds z ${kilo}\n" 9000 body)
file(WRITE "${WORK}/loop.tr" "before\n.while 1 \\{\\\n${body}.\\}\nafter\n")
bound(loop "running loops hold more than 8388608 bytes" TRUE loop.tr)

# A table of 100001 rows: it ends at 100000, and the document goes on.
string(REPEAT "x\n" 100001 rows)
file(WRITE "${WORK}/table.tr" "before\n.TS\nl.\n${rows}.TE\nafter\n")
bound(table "table longer than 100000 lines" TRUE table.tr)

# Overstrikes of a mebibyte nested as deep as a line allows: each level holds its text, and the
# texts together stop at 16 MiB (50 levels of them held 110 MB).
string(REPEAT "\\o'" 1024 opens)
string(REPEAT "'" 1024 closes)
string(REPEAT "${opens}" 200 opens)
string(REPEAT "${closes}" 200 closes)
file(WRITE "${WORK}/pieces.tr" "before\n${opens}${kilo}${closes}\nafter\n")
bound(pieces "text set inside text too long" TRUE pieces.tr)

# A macro that calls itself with its arguments doubled: the arguments of the running macros stop
# at 8 MiB together (they grew to gigabytes within the nesting limit), and the page goes on.
file(WRITE "${WORK}/arguments.tr" [=[before
.de a
.a \$@ \$@
..
.a x
after
]=])
bound(arguments "arguments of running macros longer than 8388608 bytes" TRUE arguments.tr)

# Displays nested 101 deep: the innermost is dropped, and the page goes on.
string(REPEAT ".Bd -ragged\n" 101 open)
string(REPEAT ".Ed\n" 101 close)
file(WRITE "${WORK}/blocks.tr"
     ".Dd January 3, 2027\n.Dt X 1\n.Os\n.Sh NAME\nbefore\n${open}x\n${close}after\n")
bound(blocks "blocks nested more than 100 deep" TRUE -mdoc blocks.tr)

# The budgets of a viewer: a document that takes longer than NORVA_TIME_LIMIT (here a
# millisecond for 300000 lines) ends with its message; one that needs more memory than
# NORVA_MEMORY_LIMIT (8 MiB for 30 MB of strings) too. The address sanitizer's builds have no
# memory budget.
string(REPEAT "words of a long document\n" 300000 lines)
file(WRITE "${WORK}/long.tr" "before\n${lines}after\n")
set(ENV{NORVA_TIME_LIMIT} 0.001)
bound(time "time limit of 0.001 s reached" FALSE long.tr)
unset(ENV{NORVA_TIME_LIMIT})
if(NOT SANITIZED)
  file(WRITE "${WORK}/memory.tr" "before\n.br\n.ds s ${kilo}\n")
  foreach(i RANGE 1 9)
    file(APPEND "${WORK}/memory.tr" ".as s \\*s\n")
  endforeach()
  file(APPEND "${WORK}/memory.tr" ".nr i 0 1\n.while \\n+i<30 .ds t\\ni \\*s\nafter\n")
  set(ENV{NORVA_MEMORY_LIMIT} 8)
  bound(memory "out of memory" FALSE memory.tr)
  unset(ENV{NORVA_MEMORY_LIMIT})
endif()
