# The mode of many documents (-D DIR) on a mix of operands: each output file under DIR is byte for
# byte the standard output of a separate run with the same options, the messages are those of
# the separate runs in order with a line for each operand that gets no file, the status is 1 when
# any document failed, and nothing is written outside DIR.
# -DNORVA=... -DLIBDIR=... -DWORK=...
cmake_policy(SET CMP0009 NEW) # a recursive glob does not follow the link
include(${CMAKE_CURRENT_LIST_DIR}/../install/common.cmake)
fresh_dir("${WORK}")
set(ENV{NORVALIB} "${LIBDIR}")
unset(ENV{TERM})
set(ENV{LC_ALL} C)
set(ENV{SOURCE_DATE_EPOCH} 0)

# The documents are in WORK/docs, the runs start there and write into WORK/docs/out; WORK/up.1
# is what "../up.1" names, WORK/outside where the link out/link leads.
set(docs "${WORK}/docs")
file(WRITE "${docs}/page.1" "${SAMPLE_PAGE}")
file(WRITE "${docs}/man1/other.1" [=[
.TH OTHER 1
.SH NAME
other \- a second page, with a message that leaves the status 0
.tm a note from other.1
.SH DESCRIPTION
.B Bold
and
.I italic
words.
]=])
file(WRITE "${docs}/stop.1" [=[
.TH STOP 1
.SH NAME
stop \- a page that ends early
.SH DESCRIPTION
Text set before the end.
.br
.ab stopped here
Text never set.
]=])
file(WRITE "${docs}/-dash.1" ".TH DASH 1\n.SH NAME\ndash \\- a file named like an option\n")
file(WRITE "${WORK}/up.1" "${SAMPLE_PAGE}")
file(MAKE_DIRECTORY "${docs}/out/blocked.1" "${WORK}/outside")
file(CREATE_LINK "../../outside" "${docs}/out/link" SYMBOLIC)
file(WRITE "${docs}/blocked.1" "${SAMPLE_PAGE}")
file(MAKE_DIRECTORY "${docs}/link")
file(WRITE "${docs}/link/page.1" "${SAMPLE_PAGE}")

set(options -man -rLL=60n)
set(expected_err "")
set(failures "")

# separate(operand output): a run of its own on the operand, compared with the output file under
# out; its messages are added to expected_err.
function(separate operand output)
  execute_process(COMMAND "${NORVA}" ${options} -- "${operand}" WORKING_DIRECTORY "${docs}"
                  OUTPUT_FILE "${WORK}/separate" ERROR_VARIABLE err)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/separate"
                          "${docs}/out/${output}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    set(failures "${failures}out/${output} is not the output of a separate run\n" PARENT_SCOPE)
  endif()
  set(expected_err "${expected_err}${err}" PARENT_SCOPE)
endfunction()

# refused(text): a message of the mode about an operand that gets no file.
function(refused text)
  set(expected_err "${expected_err}norva: ${text}\n" PARENT_SCOPE)
endfunction()

string(REGEX REPLACE "^/" "" work_relative "${docs}/page.1")
execute_process(COMMAND "${NORVA}" ${options} -D out page.1 ./man1/./other.1 missing.1 stop.1
                        ../up.1 - "${docs}/page.1" -dash.1 blocked.1 link/page.1 a/../page.1
                WORKING_DIRECTORY "${docs}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
separate(page.1 page.1)
separate(./man1/./other.1 man1/other.1)
separate(missing.1 missing.1)
separate(stop.1 stop.1)
refused("can't write ../up.1 under out: a name holding .. is refused")
refused("can't write - under out: the standard input has no file name")
separate("${docs}/page.1" "${work_relative}")
separate(-dash.1 -dash.1)
refused("can't create out/blocked.1: Is a directory")
refused("can't create out/link/page.1: Not a directory")
refused("can't write a/../page.1 under out: a name holding .. is refused")

check(failures STREQUAL empty MESSAGE "${failures}")
check(err STREQUAL expected_err MESSAGE "messages:\n${err}\nnot the expected:\n${expected_err}")
check(status EQUAL 1 AND out STREQUAL empty MESSAGE "status ${status}, standard output: ${out}")
# The failed documents are among the messages, and the one that stopped wrote what it set.
string(FIND "${err}" "norva: can't find missing.1\n" missing_at)
string(FIND "${err}" "stopped here" stop_at)
file(READ "${docs}/out/stop.1" stop_out)
check(NOT missing_at EQUAL -1 AND NOT stop_at EQUAL -1 AND stop_out MATCHES "Text set before"
      MESSAGE "the failing documents did not fail as expected:\n${err}")

file(GLOB_RECURSE written RELATIVE "${docs}/out" "${docs}/out/*")
list(SORT written)
set(want -dash.1 link man1/other.1 missing.1 page.1 stop.1 "${work_relative}")
list(SORT want)
check(written STREQUAL want MESSAGE "files under out: ${written}")
file(GLOB outside "${WORK}/outside/*" "${docs}/up.1")
check(outside STREQUAL empty MESSAGE "written outside out: ${outside}")

# Good documents only: status 0, and a shorter document replaces a file that was longer.
file(WRITE "${docs}/page.1" ".TH SHORT 1\n.SH NAME\nshort \\- a shorter page\n")
execute_process(COMMAND "${NORVA}" ${options} -D out page.1 man1/other.1
                WORKING_DIRECTORY "${docs}" RESULT_VARIABLE status ERROR_VARIABLE err)
set(expected_err "")
separate(page.1 page.1)
separate(man1/other.1 man1/other.1)
check(failures STREQUAL empty MESSAGE "${failures}")
check(status EQUAL 0 AND err STREQUAL expected_err
      MESSAGE "good documents: status ${status}, messages:\n${err}")

# A file that can't be written whole (a limit on the file size) is reported and counted, and the
# next document is still written.
string(REPEAT "A line of text that fills the output of a long document.\n" 200 long)
file(WRITE "${docs}/long.1" ".TH LONG 1\n.SH DESCRIPTION\n${long}")
execute_process(COMMAND sh -c "ulimit -f 2 && trap '' XFSZ && exec \"$0\" \"$@\"" "${NORVA}"
                        ${options} -D out long.1 page.1
                WORKING_DIRECTORY "${docs}" RESULT_VARIABLE status ERROR_VARIABLE err)
set(expected_err "")
separate(page.1 page.1)
check(failures STREQUAL empty MESSAGE "${failures}")
check(status EQUAL 1 AND err STREQUAL "norva: can't write out/long.1: File too large\n"
      MESSAGE "a file too large: status ${status}, messages:\n${err}")

file(REMOVE_RECURSE "${WORK}")
