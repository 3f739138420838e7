# unstrike on input too large for a golden case: a mark line longer than the whole output
# buffer, a mark line that does not fit in the room left in it, a UTF-8 character whose bytes
# lie on both sides of a read of 64 KiB, and long lines after 32768 others.
# -DUNSTRIKE=... -DWORK=...
include(${CMAKE_CURRENT_LIST_DIR}/../install/common.cmake)
fresh_dir("${WORK}")
unset(ENV{LC_CTYPE})
unset(ENV{LANG})
string(ASCII 8 bs)
string(ASCII 195 c3) # the first byte of the two of é

# filter(name locale input expected): unstrike in the locale turns input into expected.
function(filter name locale input expected)
  set(ENV{LC_ALL} "${locale}")
  file(WRITE "${WORK}/${name}" "${input}")
  execute_process(COMMAND "${UNSTRIKE}" INPUT_FILE "${WORK}/${name}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  check(status EQUAL 0 AND err STREQUAL empty MESSAGE "${name}: status ${status}: ${err}")
  string(LENGTH "${out}" got)
  string(LENGTH "${expected}" want)
  check(out STREQUAL expected MESSAGE "${name}: ${got} bytes of output, not the ${want} expected")
endfunction()

# 100000 underlined characters: marks longer than the output buffer.
string(REPEAT "_${bs}x" 100000 input)
string(REPEAT "x" 100000 text)
string(REPEAT "-" 100000 marks)
filter(huge C "${input}\n" "${text}\n${marks}\n")

# 64000 bytes of short lines, then 1000 underlined characters whose marks do not fit behind them.
string(REPEAT "a\n" 32000 filler)
string(REPEAT "_${bs}y" 1000 input)
string(REPEAT "y" 1000 text)
string(REPEAT "-" 1000 marks)
filter(room C "${filler}${input}\n" "${filler}${text}\n${marks}\n")

# An underlined bold two-byte character over the first read's end: one character, one mark.
string(REPEAT "b" 65533 lead)
string(REPEAT " " 65533 blanks)
filter(split C.UTF-8 "${lead}_${bs}é${bs}éz\n" "${lead}éz\n${blanks}-\n")
# In the C locale byte by byte: the backspace drops the second byte only.
filter(split-c C "${lead}_${bs}é${bs}éz\n" "${lead}${c3}éz\n${blanks}-\n")

# Lines are not counted and have no limit: after 32768 empty lines a line of more than 2048
# characters passes, and so does the underlined line after it.
string(REPEAT "\n" 32768 empty_lines)
string(REPEAT "v" 2048 run)
string(REPEAT " " 2048 run_blanks)
filter(many-lines C "${empty_lines}v${run}\n_${bs}w${run}_${bs}w\n"
       "${empty_lines}v${run}\nw${run}w\n-${run_blanks}-\n")

file(REMOVE_RECURSE "${WORK}")
