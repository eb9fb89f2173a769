# Debian's checker, pedantic, on the package debian_package made: no error and no warning.
# Information tags are printed and let through.
# -DLINTIAN=... -DSCRATCH=...
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is missing: scripts/deps.sh --tests installs it")
endif()
file(GLOB packages "${SCRATCH}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${SCRATCH}, found: ${packages}")
endif()
execute_process(COMMAND "${LINTIAN}" --pedantic --info --display-info --fail-on error,warning
                        ${packages}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message("${report}")
if(NOT status EQUAL 0 OR report MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian rejects ${packages} (exit ${status}):\n${report}${errors}")
endif()
