# The web zip: its name, its files at the top, and both pages in it opening and playing.
# -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DSCRATCH=<dir> -DVERSION=<x.y.z>
# -DOPENS=<node;opens.mjs>
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/site")
execute_process(COMMAND "${CPACK}" -G ZIP --config "${CONFIG}" -B "${SCRATCH}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(zip "${SCRATCH}/potetoko-${VERSION}-web.zip")
if(NOT result EQUAL 0 OR NOT EXISTS "${zip}")
    message(FATAL_ERROR "cpack made no ${zip}:\n${output}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${zip}" OUTPUT_VARIABLE listing)
string(REPLACE "\n" ";" files "${listing}")
list(FILTER files EXCLUDE REGEX "^$")
list(SORT files)
set(expected icon_192.png icon_32.png icon_512.png index.html manifest.webmanifest potetoko-single.html
    potetoko.css potetoko.js potetoko.wasm sw.js)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "the zip holds [${files}], not [${expected}]")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}" WORKING_DIRECTORY "${SCRATCH}/site")
execute_process(COMMAND ${OPENS} "${SCRATCH}/site" "${SCRATCH}/site/potetoko-single.html"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "a page of the unpacked zip did not open and play")
endif()
