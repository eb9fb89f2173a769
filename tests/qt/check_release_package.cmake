# Builds the Debian package as a release twice, from two copies of the tree in folders of different
# names and depths, with SOURCE_DATE_EPOCH from the changelog as a Debian build sets it: the two
# packages are the same bytes, the program in them has every hardening feature hardening-check
# knows, and lintian finds no hardening tag in it.
# -DSOURCE=... -DSCRATCH=... -DCPACK=... -DGIT=... -DDPKG_PARSECHANGELOG=... -DDPKG_DEB=...
# -DHARDENING_CHECK=... -DLINTIAN=...
foreach(tool CPACK GIT DPKG_PARSECHANGELOG DPKG_DEB HARDENING_CHECK LINTIAN)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} is missing: scripts/deps.sh --tests installs it")
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/built_package.cmake)

execute_process(COMMAND "${DPKG_PARSECHANGELOG}" -l "${SOURCE}/packaging/linux/changelog"
                        -S Timestamp
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no time stamp in the changelog: ${epoch}")
endif()

# The files git knows, as they stand in the working tree, new ones included.
execute_process(COMMAND "${GIT}" -C "${SOURCE}" ls-files --cached --others --exclude-standard
                OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SOURCE} is not a git tree: the test copies the files git lists")
endif()
string(REPLACE "\n" ";" listed "${listed}")

file(REMOVE_RECURSE "${SCRATCH}")
set(debs "")
foreach(tree first/potetoko "second build/deeper/elsewhere")
    set(copy "${SCRATCH}/${tree}")
    foreach(file IN LISTS listed)
        if(EXISTS "${SOURCE}/${file}" AND NOT IS_DIRECTORY "${SOURCE}/${file}")
            get_filename_component(folder "${copy}/${file}" DIRECTORY)
            file(COPY "${SOURCE}/${file}" DESTINATION "${folder}")
        endif()
    endforeach()
    foreach(step
            "-S;${copy};-B;${copy}/build;-DCMAKE_BUILD_TYPE=Release;-DBUILD_TESTING=OFF;-DPOTETOKO_WERROR=ON"
            "--build;${copy}/build;--parallel;2")
        execute_process(COMMAND "${CMAKE_COMMAND}" ${step} RESULT_VARIABLE status
                        OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "cmake ${step} failed:\n${output}")
        endif()
    endforeach()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${epoch}
                            "${CPACK}" -G DEB -B "${copy}/package"
                    WORKING_DIRECTORY "${copy}/build" RESULT_VARIABLE status
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cpack failed in ${copy}:\n${output}")
    endif()
    built_package("${copy}/package" deb)
    list(APPEND debs "${deb}")
endforeach()

list(GET debs 0 first)
list(GET debs 1 second)
file(SHA256 "${first}" first_sum)
file(SHA256 "${second}" second_sum)
if(NOT first_sum STREQUAL second_sum)
    message(FATAL_ERROR "the two builds differ:\n${first_sum} ${first}\n${second_sum} ${second}")
endif()
message("both packages: ${first_sum}")

set(unpacked "${SCRATCH}/unpacked")
execute_process(COMMAND "${DPKG_DEB}" -x "${first}" "${unpacked}" RESULT_VARIABLE status)
execute_process(COMMAND "${HARDENING_CHECK}" "${unpacked}/usr/games/potetoko"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("${report}")
if(NOT status EQUAL 0 OR report MATCHES ": no")
    message(FATAL_ERROR "hardening-check finds a feature missing (exit ${status})")
endif()

# lintian leaves its ELF caches (mldbm-elf-*) in TMPDIR: here, in the test's own folder.
file(MAKE_DIRECTORY "${SCRATCH}/tmp")
set(ENV{TMPDIR} "${SCRATCH}/tmp")
execute_process(COMMAND "${LINTIAN}" --pedantic --info --display-info "${first}"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message("${report}")
if(report MATCHES "hardening-" OR report MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian finds fault with the release package:\n${report}${errors}")
endif()
