# Formats one manual page of man/ with the built norva -man and the repository's library:
# status 0, no diagnostics, and a page that shows its title line.
# -DNORVA=... -DLIBDIR=... -DPAGE=...
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(ENV{NORVALIB} "${LIBDIR}")
set(ENV{TERM} dumb)
run(fmt "${NORVA}" -man "${PAGE}")
check(fmt_err STREQUAL empty MESSAGE "norva -man ${PAGE} warned:\n${fmt_err}")
check(fmt_status EQUAL 0 MESSAGE "norva -man ${PAGE} exited with ${fmt_status}")
get_filename_component(base "${PAGE}" NAME)
string(REGEX REPLACE "\\.([0-9])$" "(\\1)" title "${base}")
string(TOUPPER "${title}" title)
string(FIND "${fmt_out}" "${title}" at)
check(NOT at EQUAL -1 MESSAGE "the formatted ${base} lacks its title ${title}")
