# A binary file given as a document (the start of norva itself): the messages quote it safely.
# Standard error holds no control byte but the line ends and tabs (no ESC, BEL, NUL, DEL, no C1
# control in UTF-8), and no message is longer than its quoted texts allow (256 bytes each, a few of them).
# -DNORVA=... -DLIBDIR=... -DWORK=...
include(${CMAKE_CURRENT_LIST_DIR}/../install/common.cmake)
fresh_dir("${WORK}")
set(ENV{NORVALIB} "${LIBDIR}")
unset(ENV{TERM})

# The first 256 KiB of the program: a binary of a fixed size, whatever the build (one with
# debugging information is ten times as large, and its messages would take minutes to check here).
execute_process(COMMAND head -c 262144 "${NORVA}" OUTPUT_FILE "${WORK}/binary" RESULT_VARIABLE cut)
check(cut EQUAL 0 MESSAGE "head -c: status ${cut}")

foreach(locale C C.UTF-8)
  set(ENV{LC_ALL} ${locale})
  foreach(options "-man" "-w;-man")
    execute_process(COMMAND "${NORVA}" ${options} "${WORK}/binary" OUTPUT_FILE "${WORK}/out"
                    ERROR_FILE "${WORK}/err" RESULT_VARIABLE status)
    check(status EQUAL 1 MESSAGE "${locale} ${options}: status ${status}")
    file(READ "${WORK}/err" hex HEX)
    string(LENGTH "${hex}" size)
    check(size GREATER 0 MESSAGE "${locale} ${options}: no messages")
    string(REGEX REPLACE "(..)" " \\1" bytes "${hex}")
    set(controls 00 01 02 03 04 05 06 07 08 0b 0c 0d 0e 0f 10 11 12 13 14 15 16 17 18 19 1a 1b
                 1c 1d 1e 1f 7f)
    foreach(c ${controls})
      string(FIND "${bytes}" " ${c}" at)
      check(at EQUAL -1 MESSAGE "${locale} ${options}: a control byte ${c} in the messages")
    endforeach()
    string(REGEX MATCH " c2 [89]." c1 "${bytes}")
    check(NOT c1 MESSAGE "${locale} ${options}: a C1 control in the messages: ${c1}")
    # The lines, each byte three characters (" hh"), none longer than 1200 bytes.
    string(REPLACE " 0a" ";" lines "${bytes}")
    foreach(line IN LISTS lines)
      string(LENGTH "${line}" length)
      math(EXPR length "${length} / 3")
      check(length LESS 1200 MESSAGE "${locale} ${options}: a message of ${length} bytes")
    endforeach()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${WORK}")
