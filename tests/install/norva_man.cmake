# The page viewer against manual directories made here: plain, compressed and stub pages,
# the order of sections and of directories, explicit sections, page files (-l), .so lines
# whose files are compressed, messages and exit statuses, the pager, and what it gives norva
# (continuous rendering, the header and footer areas, the width, the locale), plain text when
# the output is not a terminal.
# -DNORVA=... -DUNSTRIKE=... -DVIEWER=... -DLIBDIR=... -DWORK=...
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
fresh_dir("${WORK}")
set(ENV{NORVALIB} "${LIBDIR}")
set(ENV{TERM} dumb)
unset(ENV{PAGER})

# The viewer takes the norva and unstrike next to it.
file(MAKE_DIRECTORY "${WORK}/bin" "${WORK}/src")
file(COPY "${VIEWER}" DESTINATION "${WORK}/bin")
file(CREATE_LINK "${NORVA}" "${WORK}/bin/norva" SYMBOLIC)
file(CREATE_LINK "${UNSTRIKE}" "${WORK}/bin/unstrike" SYMBOLIC)
set(view "${WORK}/bin/norva-man")

# page(root relpath name text [gz]): a page whose NAME section reads "name - text"; its
# source is kept in src/<name>-<text> for the expected output.
function(page root rel name text)
  set(body ".TH ${name} 1\n.SH NAME\n${name} \\- ${text}\n.SH DESCRIPTION\nThe page of ${text}.\n")
  string(REPLACE " " "_" key "${name}-${text}")
  file(WRITE "${WORK}/src/${key}" "${body}")
  get_filename_component(dir "${WORK}/${root}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  if(ARGN STREQUAL "gz")
    file(MAKE_DIRECTORY "${WORK}/${root}/tmp")
    file(WRITE "${WORK}/${root}/tmp/page" "${body}")
    execute_process(COMMAND gzip -9 -n -c "${WORK}/${root}/tmp/page"
                    OUTPUT_FILE "${WORK}/${root}/${rel}" RESULT_VARIABLE status)
    check(status EQUAL 0 MESSAGE "gzip failed")
    file(REMOVE_RECURSE "${WORK}/${root}/tmp")
  else()
    file(WRITE "${WORK}/${root}/${rel}" "${body}")
  endif()
endfunction()

page(m1 man1/alpha.1 alpha "section one")
page(m1 man8/alpha.8 alpha "section eight")
page(m1 man3/beta.3 beta "section three")
page(m1 man8/beta.8 beta "section eight")
page(m1 man8/zeta.8 zeta "section eight")
page(m2 man1/zeta.1 zeta "section one in the second directory")
page(m1 man1/eta.1 eta "the first directory")
page(m2 man1/eta.1 eta "the second directory")
page(m2 man1/gamma.1.gz gamma "a compressed page" gz)
page(m1 man7/delta.7 delta "the page of a stub")
page(m1 man5/eps.5.gz eps "a compressed page behind a compressed stub" gz)
page(m1 man3/theta.3p theta "a section with a suffix")
file(WRITE "${WORK}/m1/man1/stub.1" ".\\\" a stub\n.so man7/delta.7\n")
file(WRITE "${WORK}/m1/man1/stub2.1" ".so man5/eps.5\n")
execute_process(COMMAND gzip -9 -n "${WORK}/m1/man1/stub2.1")
file(WRITE "${WORK}/m1/man1/broken.1" ".so man7/missing.7\n")
set(ENV{MANPATH} "${WORK}/m1:${WORK}/m2")

# The options the viewer gives norva when its output is not a terminal and MANWIDTH is unset.
set(viewing -rcR=1 -rHM=2 -rFM=3 -rLL=78n -man)

# plain(NAME file): what norva makes of the page with those options, through unstrike -, as the
# viewer writes it to a pipe; leaves NAME_status, NAME_out and NAME_err.
function(plain name file)
  execute_process(COMMAND "${NORVA}" ${viewing} "${file}" COMMAND "${UNSTRIKE}" -
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${name}_status "${status}" PARENT_SCOPE)
  set(${name}_out "${out}" PARENT_SCOPE)
  set(${name}_err "${err}" PARENT_SCOPE)
endfunction()

# expect(args -- source): the viewer's output equals norva's of the source, stderr empty.
function(expect)
  list(FIND ARGN "--" sep)
  list(SUBLIST ARGN 0 ${sep} args)
  math(EXPR after "${sep} + 1")
  list(GET ARGN ${after} key)
  string(REPLACE " " "_" key "${key}")
  plain(want "${WORK}/src/${key}")
  check(want_status EQUAL 0 AND want_err STREQUAL empty MESSAGE "norva -man ${key}: ${want_err}")
  run(got sh "${view}" ${args})
  check(got_status EQUAL 0 MESSAGE "norva-man ${args}: status ${got_status}: ${got_err}")
  check(got_err STREQUAL empty MESSAGE "norva-man ${args} wrote: ${got_err}")
  check(got_out STREQUAL want_out MESSAGE "norva-man ${args} did not show ${key}:\n${got_out}")
endfunction()

expect(alpha -- "alpha-section one")
expect(8 alpha -- "alpha-section eight")
expect(beta -- "beta-section eight")
expect(3 beta -- "beta-section three")
expect(zeta -- "zeta-section one in the second directory")
expect(eta -- "eta-the first directory")
expect(gamma -- "gamma-a compressed page")
expect(1 gamma -- "gamma-a compressed page")
expect(stub -- "delta-the page of a stub")
expect(stub2 -- "eps-a compressed page behind a compressed stub")
expect(3 theta -- "theta-a section with a suffix")
expect(${WORK}/m1/man1/stub.1 -- "delta-the page of a stub")

# Written to a pipe the page is plain text laid out for a screen: the header on the first line
# with one blank line below it, one blank line above the footer on the last, 80 columns less
# two, or MANWIDTH less two; MAN_KEEP_FORMATTING keeps the bold and underlining.
string(REPEAT " " 20 g1)
string(REPEAT " " 19 g2)
string(REPEAT " " 70 g3)
set(screen "alpha(1)${g1}General Commands Manual${g2}alpha(1)\n\nNAME\n       alpha - section one\n\n"
           "DESCRIPTION\n       The page of section one.\n\n${g3}alpha(1)\n")
string(CONCAT screen ${screen})
run(got env PAGER=cat sh "${view}" 1 alpha)
check(got_status EQUAL 0 AND got_out STREQUAL screen MESSAGE "norva-man 1 alpha wrote:\n${got_out}")
run(got env PAGER=cat MANWIDTH=100 sh "${view}" 1 alpha)
string(REGEX MATCH "^[^\n]*" header "${got_out}")
string(LENGTH "${header}" length)
check(length EQUAL 98 AND header MATCHES "^alpha\\(1\\) +General Commands Manual +alpha\\(1\\)$"
      MESSAGE "MANWIDTH=100: the header is ${length} wide:\n${got_out}")
string(ASCII 8 bs)
run(got env MAN_KEEP_FORMATTING=1 sh "${view}" 1 alpha)
string(FIND "${got_out}" "\n\nN${bs}N${bs}NA${bs}A${bs}AM${bs}M${bs}ME${bs}E${bs}E\n" at)
check(at GREATER 0 MESSAGE "MAN_KEEP_FORMATTING: no bold heading:\n${got_out}")

# failure(status message args...): the viewer fails with the status and the message.
function(failure status message)
  run(got sh "${view}" ${ARGN})
  check(got_status EQUAL status MESSAGE "norva-man ${ARGN}: status ${got_status}, not ${status}")
  check(got_out STREQUAL empty MESSAGE "norva-man ${ARGN} wrote to stdout: ${got_out}")
  check(got_err STREQUAL "${message}" MESSAGE "norva-man ${ARGN} said: ${got_err}")
endfunction()

set(usage "usage: norva-man [-u] [-w] [SECTION] NAME\n       norva-man [-u] [-w] -l FILE\n")
failure(1 "norva-man: no manual entry for nosuch\n" nosuch)
failure(1 "norva-man: no manual entry for alpha in section 5\n" 5 alpha)
failure(1 "norva-man: ${WORK}/m1/man1/broken.1 refers to ${WORK}/m1/man7/missing.7, which does not exist\n" broken)
failure(1 "norva-man: no such file: ${WORK}/nosuch.1\n" -l ${WORK}/nosuch.1)
failure(2 "${usage}")
failure(2 "${usage}" 1 2 3)
failure(2 "${usage}" -l)
failure(2 "${usage}" -l a b)
failure(2 "${usage}" -w)
failure(2 "${usage}" -u -x alpha)

# -l views a page file, compressed or not, without a search; a bare name is a file too.
expect(-l ${WORK}/m2/man1/gamma.1.gz -- "gamma-a compressed page")
execute_process(COMMAND sh "${view}" -l alpha.1 WORKING_DIRECTORY "${WORK}/m1/man1"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
plain(want "${WORK}/src/alpha-section_one")
check(status EQUAL 0 AND err STREQUAL empty AND out STREQUAL want_out
      MESSAGE "norva-man -l alpha.1: status ${status}: ${err}\n${out}")

# A .so line in the middle of a page finds its file compressed, relative to the manual root,
# and so does one in that file: the page reads as if the files stood in its place. A page with
# warnings is shown, with status 3; the messages name the files, not stdin or copies.
set(rb_head ".TH RB 1\n.SH NAME\nrb \\- restricted\n.SH DESCRIPTION\n")
set(big_head ".SS Big\nThe big text.\n")
set(inner ".SS Inner\nThe inner text.\n.nr xx 1/0\n")
set(rb_tail ".nr yy 1/0\n.SH SEE ALSO\nbig\n")
file(WRITE "${WORK}/m1/man1/rb.1" "${rb_head}.so man1/big.1\n${rb_tail}")
file(WRITE "${WORK}/m1/man1/big.1" "${big_head}.so man7/inner.7\n")
file(WRITE "${WORK}/m1/man7/inner.7" "${inner}")
execute_process(COMMAND gzip -9 -n "${WORK}/m1/man1/big.1")
execute_process(COMMAND xz "${WORK}/m1/man7/inner.7")
file(WRITE "${WORK}/src/rb" "${rb_head}${big_head}${inner}${rb_tail}")
plain(want "${WORK}/src/rb")
run(got sh "${view}" rb)
check(got_status EQUAL 3 MESSAGE "norva-man rb: status ${got_status}: ${got_err}")
check(got_out STREQUAL want_out MESSAGE "norva-man rb showed:\n${got_out}")
set(messages "norva: (${WORK}/m1/man7/inner.7.xz, 3):div by 0 - .nr xx 1/0\n"
             "norva: (${WORK}/m1/man1/rb.1, 6):div by 0 - .nr yy 1/0\n")
string(CONCAT messages ${messages})
check(got_err STREQUAL messages MESSAGE "norva-man rb said:\n${got_err}")

# A page file that can't be decompressed is no page; a file of a .so line that can't be is a
# problem reported after the page.
file(WRITE "${WORK}/m1/man1/corrupt.1.gz" "not gzip")
set(cantread "norva-man: cannot read ${WORK}/m1/man1/corrupt.1.gz\n")
string(LENGTH "${cantread}" cantlen)
# last(text var): the last cantlen characters of text.
function(last text var)
  string(LENGTH "${text}" len)
  math(EXPR from "${len} - ${cantlen}")
  if(from LESS 0)
    set(from 0)
  endif()
  string(SUBSTRING "${text}" ${from} -1 tail)
  set(${var} "${tail}" PARENT_SCOPE)
endfunction()
run(got sh "${view}" corrupt)
last("${got_err}" tail)
check(got_status EQUAL 1 AND got_out STREQUAL empty AND tail STREQUAL cantread
      MESSAGE "norva-man corrupt: status ${got_status}: ${got_err}")
file(WRITE "${WORK}/m1/man1/usescorrupt.1" "${rb_head}Text.\n.so man1/corrupt.1\n")
run(got sh "${view}" usescorrupt)
last("${got_err}" tail)
check(got_status EQUAL 3 AND got_out MATCHES "Text\\." AND tail STREQUAL cantread
      MESSAGE "norva-man usescorrupt: status ${got_status}: ${got_err}")

# Without a norva next to it or on the search path the viewer can't work.
file(MAKE_DIRECTORY "${WORK}/alone")
file(COPY "${VIEWER}" DESTINATION "${WORK}/alone")
set(path "$ENV{PATH}")
set(ENV{PATH} "/usr/bin:/bin")
run(got /bin/sh "${WORK}/alone/norva-man" alpha)
set(ENV{PATH} "${path}")
check(got_status EQUAL 4 AND got_err STREQUAL "norva-man: cannot find norva\n"
      MESSAGE "norva-man without norva: status ${got_status}: ${got_err}")

# Without an unstrike it writes to a pipe only with its formatting.
file(CREATE_LINK "${NORVA}" "${WORK}/alone/norva" SYMBOLIC)
set(ENV{PATH} "/usr/bin:/bin")
run(got /bin/sh "${WORK}/alone/norva-man" alpha)
run(kept env MAN_KEEP_FORMATTING=1 /bin/sh "${WORK}/alone/norva-man" alpha)
set(ENV{PATH} "${path}")
check(got_status EQUAL 4 AND got_err STREQUAL "norva-man: cannot find unstrike\n"
      MESSAGE "norva-man without unstrike: status ${got_status}: ${got_err}")
check(kept_status EQUAL 0 AND kept_out MATCHES "N${bs}N${bs}NA"
      MESSAGE "norva-man without unstrike, keeping the formatting: ${kept_status}: ${kept_err}")

# What the viewer gives norva, seen through a norva that shows its arguments and locale.
file(MAKE_DIRECTORY "${WORK}/shown")
file(COPY "${VIEWER}" DESTINATION "${WORK}/shown")
file(CREATE_LINK "${UNSTRIKE}" "${WORK}/shown/unstrike" SYMBOLIC)
file(WRITE "${WORK}/shown/norva" [=[#!/bin/sh
for arg; do
    case $arg in
    */norva-man.*/1) arg=PAGE ;;
    esac
    printf '%s ' "$arg"
done
printf '| LC_ALL=%s LC_CTYPE=%s LANG=%s\n' "${LC_ALL-unset}" "${LC_CTYPE-unset}" "${LANG-unset}"
]=])
file(CHMOD "${WORK}/shown/norva" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(shown "${WORK}/shown/norva-man")
unset(ENV{LC_ALL})
unset(ENV{LC_CTYPE})
set(ENV{LANG} C)
unset(ENV{COLUMNS})

# given(width env... -- ll): with the environment settings, norva gets -rLL=<ll>n.
function(given)
  list(FIND ARGN "--" sep)
  list(SUBLIST ARGN 0 ${sep} settings)
  math(EXPR after "${sep} + 1")
  list(GET ARGN ${after} ll)
  run(got env ${settings} sh "${shown}" alpha)
  set(want "-rcR=1 -rHM=2 -rFM=3 -rLL=${ll}n -man PAGE | LC_ALL=unset LC_CTYPE=unset LANG=C\n")
  check(got_status EQUAL 0 AND got_out STREQUAL want MESSAGE "${settings}: ${got_out}${got_err}")
endfunction()
given(MANWIDTH=60 -- 58)
given(MANWIDTH=120 -- 118)
given(MANWIDTH=5 -- 18)
given(MANWIDTH=0 -- 78)
given(MANWIDTH=abc -- 78)
given(MANWIDTH=99999999999999999999 -- 998)
given(COLUMNS=50 -- 78)

# The reader's locale reaches norva unchanged.
run(got env LC_ALL=C.UTF-8 LC_CTYPE=de_DE.UTF-8 LANG=fr_FR.UTF-8 sh "${shown}" alpha)
set(want "-rcR=1 -rHM=2 -rFM=3 -rLL=78n -man PAGE | LC_ALL=C.UTF-8 LC_CTYPE=de_DE.UTF-8 LANG=fr_FR.UTF-8\n")
check(got_out STREQUAL want MESSAGE "the locale given: ${got_out}${got_err}")

# On a terminal the page goes through $PAGER, and norva's messages come after it on the
# terminal, not in the pager, and the page keeps its bold and underlining; the width is the
# terminal's.
find_program(SCRIPT script)
if(SCRIPT)
  set(ENV{PAGER} "cat > '${WORK}/paged'")
  run(want "${NORVA}" ${viewing} "${WORK}/src/alpha-section_one")
  run(tty "${SCRIPT}" -q -e -c "sh '${view}' alpha" /dev/null)
  check(tty_status EQUAL 0 MESSAGE "norva-man on a terminal: status ${tty_status}: ${tty_err}")
  file(READ "${WORK}/paged" paged)
  check(paged STREQUAL want_out MESSAGE "the pager got:\n${paged}")

  run(want "${NORVA}" ${viewing} "${WORK}/src/rb")
  run(tty "${SCRIPT}" -q -e -c "sh '${view}' rb" /dev/null)
  check(tty_status EQUAL 3 MESSAGE "norva-man rb on a terminal: status ${tty_status}")
  file(READ "${WORK}/paged" paged)
  check(paged STREQUAL want_out MESSAGE "the pager got:\n${paged}")
  string(FIND "${tty_out}" "(${WORK}/m1/man1/rb.1, 6):div by 0 - .nr yy 1/0" at)
  check(NOT at EQUAL -1 MESSAGE "the terminal did not show the messages:\n${tty_out}")

  # terminal(setup -- ll): on a terminal made ready by the setup, which is a command and "&&"
  # with variables for the viewer after it, norva gets -rLL=<ll>n. (No ";": it splits lists.)
  function(terminal setup sep ll)
    run(tty "${SCRIPT}" -q -e -c "${setup} sh '${shown}' alpha" /dev/null)
    file(READ "${WORK}/paged" paged)
    set(want "-rcR=1 -rHM=2 -rFM=3 -rLL=${ll}n -man PAGE | LC_ALL=unset LC_CTYPE=unset LANG=C\n")
    check(paged STREQUAL want MESSAGE "${setup}: the pager got: ${paged}${tty_out}${tty_err}")
  endfunction()
  terminal("stty cols 60 &&" -- 58)
  terminal("stty cols 132 &&" -- 130)
  terminal("stty cols 100 && COLUMNS=70" -- 68)
  terminal("stty cols 60 && MANWIDTH=90" -- 88)

  # A pager that is less (PAGER unset, or a command whose program is less) gets the page of the
  # terminal device, bold and underline as attributes, and -R before the reader's own LESS; -u
  # asks for hyperlinks (-rU1) and -w for norva's warnings. Seen through a less that records.
  file(MAKE_DIRECTORY "${WORK}/less")
  file(WRITE "${WORK}/less/less" "#!/bin/sh\nprintf '%s|' \"$*\" \"\${LESS-unset}\" >'${WORK}/lessargs'\ncat >'${WORK}/paged'\n")
  file(CHMOD "${WORK}/less/less" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  unset(ENV{PAGER})
  set(ENV{PATH} "${WORK}/less:${path}")
  run(want "${NORVA}" -d sgr ${viewing} "${WORK}/src/alpha-section_one")
  run(tty "${SCRIPT}" -q -e -c "unset LESS && sh '${view}' alpha" /dev/null)
  file(READ "${WORK}/paged" paged)
  file(READ "${WORK}/lessargs" lessargs)
  string(ASCII 27 esc)
  check(tty_status EQUAL 0 AND paged STREQUAL want_out AND lessargs STREQUAL "|-R|"
        MESSAGE "less got: ${lessargs}\n${paged}${tty_out}")
  check(paged MATCHES "${esc}\\[1mNAME${esc}\\[0m" MESSAGE "no bold heading for less:\n${paged}")
  set(ENV{PAGER} "${WORK}/less/less -s")
  run(tty "${SCRIPT}" -q -e -c "LESS=FRX sh '${view}' alpha" /dev/null)
  file(READ "${WORK}/lessargs" lessargs)
  check(lessargs STREQUAL "-s|-R FRX|" MESSAGE "less -s got: ${lessargs}${tty_out}")
  set(ENV{PAGER} less)
  run(tty "${SCRIPT}" -q -e -c "sh '${shown}' -u -w 1 alpha" /dev/null)
  file(READ "${WORK}/paged" paged)
  set(want "-rU1 -d sgr -w -rcR=1 -rHM=2 -rFM=3 -rLL=78n -man PAGE | LC_ALL=unset LC_CTYPE=unset LANG=C\n")
  check(paged STREQUAL want MESSAGE "norva-man -u -w: norva got: ${paged}${tty_out}")
  set(ENV{PATH} "${path}")
  set(ENV{PAGER} "cat > '${WORK}/paged'")

  # The real page on a terminal of 120 columns is 118 wide.
  run(tty "${SCRIPT}" -q -e -c "stty cols 120 && sh '${view}' 1 alpha" /dev/null)
  file(STRINGS "${WORK}/paged" header LIMIT_COUNT 1)
  string(LENGTH "${header}" length)
  check(length EQUAL 118 MESSAGE "on 120 columns the header is ${length} wide: ${header}")
endif()
file(REMOVE_RECURSE "${WORK}")
