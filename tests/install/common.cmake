# Helpers shared by the installation tests (run with cmake -P).

# check(CONDITION... MESSAGE text): stop the test with the message unless the condition holds.
# (An empty string in a condition is lost on the way: compare with the variable `empty`.)
set(empty "")
function(check)
  cmake_parse_arguments(PARSE_ARGV 0 _check "" "" "MESSAGE")
  if(NOT (${_check_UNPARSED_ARGUMENTS}))
    message(FATAL_ERROR "${_check_MESSAGE}")
  endif()
endfunction()

# run(NAME cmd args...): run a command, leaving NAME_status, NAME_out and NAME_err.
function(run name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(${name}_status "${status}" PARENT_SCOPE)
  set(${name}_out "${out}" PARENT_SCOPE)
  set(${name}_err "${err}" PARENT_SCOPE)
endfunction()

# run_ok(cmd args...): run a command that must succeed; its output is shown when it fails.
function(run_ok)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${cmd}\n${out}\n${err}")
  endif()
endfunction()

# fresh_dir(dir): an empty directory.
function(fresh_dir dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
endfunction()

# A small manual page that uses the common macros.
set(SAMPLE_PAGE [=[
.TH SAMPLE 1 2024-01-01 "sample 1.0" "Sample Manual"
.SH NAME
sample \- a page for the installation tests
.SH DESCRIPTION
.B sample
prints
.I nothing
at all.
.PP
A second paragraph.
]=])

# timestamps(out files...): the modification times of the files, in seconds, as a list in out.
function(timestamps out)
  set(stamps "")
  foreach(file ${ARGN})
    file(TIMESTAMP "${file}" stamp "%s")
    list(APPEND stamps "${stamp}")
  endforeach()
  set(${out} "${stamps}" PARENT_SCOPE)
endfunction()
