# Debian's checker, pedantic, on the package debian_package made: no error and no warning.
# Information tags are printed and let through.
# -DLINTIAN=... -DSCRATCH=...
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is missing: scripts/deps.sh --tests installs it")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/built_package.cmake)
built_package("${SCRATCH}" deb)
# lintian leaves its ELF caches (mldbm-elf-*) in TMPDIR: a folder of the test's own, removed.
set(temporary "${SCRATCH}/lintian-tmp")
file(REMOVE_RECURSE "${temporary}")
file(MAKE_DIRECTORY "${temporary}")
set(ENV{TMPDIR} "${temporary}")
execute_process(COMMAND "${LINTIAN}" --pedantic --info --display-info --fail-on error,warning
                        ${deb}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${temporary}")
message("${report}")
if(NOT status EQUAL 0 OR report MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian rejects ${deb} (exit ${status}):\n${report}${errors}")
endif()
