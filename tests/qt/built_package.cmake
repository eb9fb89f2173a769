# For the package checks: the one .deb cpack wrote into a folder, or the check stops.
function(built_package folder out)
    file(GLOB found "${folder}/*.deb")
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one package in ${folder}, found: ${found}")
    endif()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()
