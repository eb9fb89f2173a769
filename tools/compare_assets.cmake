# Runs make_assets into a scratch directory and fails unless every file it writes equals the
# committed copy in assets/, so a drawing changed without regenerating is caught.
# Expects MAKE_ASSETS, COMMITTED and SCRATCH.

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${MAKE_ASSETS}" "${SCRATCH}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_assets failed: ${status}")
endif()

file(GLOB generated RELATIVE "${SCRATCH}" "${SCRATCH}/*")
file(GLOB committed RELATIVE "${COMMITTED}" "${COMMITTED}/*.bmp" "${COMMITTED}/*.ico"
     "${COMMITTED}/*.png")
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
    list(JOIN generated ", " generated_text)
    list(JOIN committed ", " committed_text)
    message(FATAL_ERROR "make_assets writes ${generated_text}\nbut assets/ holds ${committed_text}")
endif()

set(stale "")
foreach(name IN LISTS generated)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${name}"
                            "${COMMITTED}/${name}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND stale "${name}")
    endif()
endforeach()
if(stale)
    list(JOIN stale ", " stale_text)
    message(FATAL_ERROR "assets/ differs from make_assets' output, regenerate it: ${stale_text}")
endif()
list(LENGTH generated count)
message(STATUS "${count} files match")
