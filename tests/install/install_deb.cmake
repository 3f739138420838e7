# Builds the Debian package from a fresh tree configured for /usr and checks that its files
# lie where its norva looks for them; a tree configured without a prefix is refused.
# -DSOURCE=... -DWORK=... -DGENERATOR=... -DCXX=... -DCPACK=... -DDPKG_DEB=...
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
fresh_dir("${WORK}")
set(build "${WORK}/build")
unset(ENV{NORVALIB})
set(ENV{TERM} dumb)

run_ok("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" -G "${GENERATOR}"
       "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_INSTALL_PREFIX=/usr
       -DNORVA_TESTS=OFF -DNORVA_BENCH=OFF)
run_ok("${CMAKE_COMMAND}" --build "${build}" -j 2)
run_ok("${CPACK}" -G DEB --config "${build}/CPackConfig.cmake" -B "${WORK}/pkg")
file(GLOB debs "${WORK}/pkg/*.deb")
list(LENGTH debs count)
check(count EQUAL 1 MESSAGE "cpack made ${count} packages: ${debs}")

run(fields "${DPKG_DEB}" -f "${debs}" Package Version)
check(fields_out MATCHES "Package: norva\nVersion: 4\\.04" MESSAGE "package fields:\n${fields_out}")

run(list "${DPKG_DEB}" -c "${debs}")
foreach(file bin/norva bin/unstrike bin/norva-man share/norva/dumb.dev share/norva/common
             share/norva/man.mac share/norva/device.cf share/man/man1/norva.1
             share/man/man1/unstrike.1 share/man/man1/norva-man.1 share/man/man7/norva.7
             share/man/man7/norva-mdoc.7 share/norva/mdoc.mac)
  string(FIND "${list_out}" " ./usr/${file}\n" at)
  check(NOT at EQUAL -1 MESSAGE "the package lacks /usr/${file}:\n${list_out}")
endforeach()
check(list_out MATCHES " ./usr/share/norva/snapshots/[0-9a-f]+\\.snap\n"
      MESSAGE "the package holds no snapshot of the library state:\n${list_out}")

# The packaged norva looks in /usr/share/norva (its usage text names the directory compiled
# in, whatever NORVALIB says), where the package puts the library.
run_ok("${DPKG_DEB}" -x "${debs}" "${WORK}/root")
set(root "${WORK}/root")
set(ENV{NORVALIB} "${root}/usr/share/norva")
run(help "${root}/usr/bin/norva" -h)
string(FIND "${help_err}" "(default = /usr/share/norva/device.cf)" at)
check(NOT at EQUAL -1 MESSAGE "the packaged norva looks elsewhere:\n${help_err}")
file(WRITE "${WORK}/sample.1" "${SAMPLE_PAGE}")
# The packaged snapshots, made in the staging directory, hold where the package puts them: the
# packaged norva uses them rather than making them again.
file(GLOB snapshots "${root}/usr/share/norva/snapshots/*.snap")
timestamps(before ${snapshots})
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)
run(fmt "${root}/usr/bin/norva" -man "${WORK}/sample.1")
timestamps(after ${snapshots})
check(before STREQUAL after MESSAGE "the packaged norva made its snapshots again")
unset(ENV{NORVALIB})
check(fmt_status EQUAL 0 AND fmt_out MATCHES "SAMPLE\\(1\\)" MESSAGE "packaged norva: ${fmt_err}")
check(fmt_err STREQUAL empty MESSAGE "packaged norva warned: ${fmt_err}")

# Without a prefix the compiled-in directory is not the package's: cpack refuses.
run_ok("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/noprefix" -G "${GENERATOR}"
       "-DCMAKE_CXX_COMPILER=${CXX}" -DNORVA_TESTS=OFF -DNORVA_BENCH=OFF)
run(refused "${CPACK}" -G DEB --config "${WORK}/noprefix/CPackConfig.cmake" -B "${WORK}/pkg2")
check(NOT refused_status EQUAL 0 MESSAGE "cpack made a package whose norva cannot find its files")
string(FIND "${refused_out}${refused_err}" "-DCMAKE_INSTALL_PREFIX=/usr" at)
check(NOT at EQUAL -1 MESSAGE "cpack refused without saying why:\n${refused_out}${refused_err}")

file(REMOVE_RECURSE "${WORK}")
