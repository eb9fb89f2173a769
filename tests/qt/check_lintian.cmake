# Debian's checker, pedantic, on the package debian_package made: no error and no warning.
# Information tags are printed and let through.
# -DLINTIAN=... -DSCRATCH=...
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is missing: scripts/deps.sh --tests installs it")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/built_package.cmake)
built_package("${SCRATCH}" deb)
execute_process(COMMAND "${LINTIAN}" --pedantic --info --display-info --fail-on error,warning
                        ${deb}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message("${report}")
if(NOT status EQUAL 0 OR report MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian rejects ${deb} (exit ${status}):\n${report}${errors}")
endif()
