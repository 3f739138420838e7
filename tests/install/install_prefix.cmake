# Configures a fresh build of the source tree without and then with an install prefix, builds
# and installs it, and formats pages with the installed programs, with NORVALIB unset.
# -DSOURCE=... -DWORK=... -DGENERATOR=... -DCXX=...
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
fresh_dir("${WORK}")
set(build "${WORK}/build")
set(prefix "${WORK}/prefix")
unset(ENV{NORVALIB})
unset(ENV{MANPATH})
set(ENV{TERM} dumb)

# cache_libdir(build var): the library directory in the cache of a configured tree.
function(cache_libdir build var)
  file(STRINGS "${build}/CMakeCache.txt" line REGEX "^NORVA_LIBDIR:")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# The tree is configured first without a prefix, as the README's first commands do, and then
# again with one: the library directory follows the prefix.
set(options -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=Debug
            -DNORVA_TESTS=OFF -DNORVA_BENCH=OFF)
run_ok("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" ${options})
cache_libdir("${build}" libdir)
check(libdir STREQUAL "c:/sys/lib/norva" MESSAGE "without a prefix the library is ${libdir}")
run_ok("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" "-DCMAKE_INSTALL_PREFIX=${prefix}")
cache_libdir("${build}" libdir)
check(libdir STREQUAL "${prefix}/share/norva" MESSAGE "with a prefix the library is ${libdir}")

# A library directory set explicitly stays through a change of prefix (configured only).
set(own "${WORK}/own")
run_ok("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${own}" ${options} -DNORVA_LIBDIR=/opt/norvalib)
run_ok("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${own}" "-DCMAKE_INSTALL_PREFIX=${prefix}")
cache_libdir("${own}" libdir)
check(libdir STREQUAL "/opt/norvalib" MESSAGE "the library set explicitly became ${libdir}")

run_ok("${CMAKE_COMMAND}" --build "${build}" -j 2)
run_ok("${CMAKE_COMMAND}" --install "${build}")

foreach(file bin/norva bin/unstrike bin/norva-man share/norva/dumb.dev share/norva/common
             share/norva/man.mac share/norva/device.cf share/man/man1/norva.1
             share/man/man1/unstrike.1 share/man/man1/norva-man.1 share/man/man7/norva.7
             share/man/man7/norva-mdoc.7 share/norva/mdoc.mac)
  check(EXISTS "${prefix}/${file}" MESSAGE "${file} is not installed")
endforeach()

# The installation made snapshots of the library state beside the library, which the installed
# norva uses (it does not make them again).
file(GLOB snapshots "${prefix}/share/norva/snapshots/*.snap")
list(LENGTH snapshots count)
check(count EQUAL 6 MESSAGE "the installation made ${count} snapshots: ${snapshots}")
timestamps(before ${snapshots})
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)

# The library directory compiled in is the installed one.
run(help "${prefix}/bin/norva" -h)
string(FIND "${help_err}" "(default = ${prefix}/share/norva/device.cf)" at)
check(NOT at EQUAL -1 MESSAGE "norva -h names another library directory:\n${help_err}")

# A page formatted by the installed norva alone.
file(WRITE "${WORK}/sample.1" "${SAMPLE_PAGE}")
run(fmt "${prefix}/bin/norva" -man "${WORK}/sample.1")
check(fmt_status EQUAL 0 MESSAGE "installed norva: status ${fmt_status}: ${fmt_err}")
check(fmt_err STREQUAL empty MESSAGE "installed norva warned: ${fmt_err}")
foreach(text "SAMPLE(1)" "sample - a page for the installation tests" "A second paragraph.")
  string(FIND "${fmt_out}" "${text}" at)
  check(NOT at EQUAL -1 MESSAGE "the installed norva's page lacks \"${text}\":\n${fmt_out}")
endforeach()
timestamps(after ${snapshots})
check(before STREQUAL after MESSAGE "the installed norva made its snapshots again")

# Through the installed unstrike: bold and underlined words come out plain.
execute_process(COMMAND "${prefix}/bin/norva" -man "${WORK}/sample.1"
                COMMAND "${prefix}/bin/unstrike" -
                RESULTS_VARIABLE statuses OUTPUT_VARIABLE plain ERROR_VARIABLE err)
check(statuses STREQUAL "0;0" MESSAGE "norva | unstrike: ${statuses}: ${err}")
string(FIND "${plain}" "sample prints nothing at all." at)
check(NOT at EQUAL -1 MESSAGE "unstrike did not give plain text:\n${plain}")

# The installed viewer finds the installed pages (MANPATH unset), the installed norva and, for
# its plain text in a pipe, the installed unstrike.
execute_process(COMMAND "${prefix}/bin/norva" -rcR=1 -rHM=2 -rFM=3 -rLL=78n -man
                        "${prefix}/share/man/man1/unstrike.1"
                COMMAND "${prefix}/bin/unstrike" -
                OUTPUT_VARIABLE want_out)
run(view sh "${prefix}/bin/norva-man" unstrike)
check(view_status EQUAL 0 MESSAGE "installed norva-man: status ${view_status}: ${view_err}")
check(view_out STREQUAL want_out MESSAGE "installed norva-man showed:\n${view_out}")

file(REMOVE_RECURSE "${WORK}")
