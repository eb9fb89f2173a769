# The Linux build gets the flags a Debian package build gets: dpkg-buildflags with every hardening
# feature on (stack protector, _FORTIFY_SOURCE, relro, bindnow, PIE), without its -g -O2, which
# the build type decides. The cross builds for Windows and the browser take none of them.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(POTETOKO_HARDENING "Build with the Debian hardening flags (Linux only)" ON)
if(NOT POTETOKO_HARDENING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
    return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
# What dpkg 1.21 (Debian 12) answers, for a system without dpkg.
set(hardening_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
set(hardening_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
set(hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
if(DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        # The prefix map makes file names in the objects relative to the source tree, so that
        # trees in different folders build the same bytes.
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                "DEB_${kind}_MAINT_STRIP=-g -O2" ${DPKG_BUILDFLAGS} --get ${kind}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
        endif()
        separate_arguments(hardening_${kind} UNIX_COMMAND "${flags}")
    endforeach()
endif()

# glibc fortifies only optimised code and warns about the rest, which -Werror would fail.
set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
foreach(flag IN LISTS hardening_CPPFLAGS)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
        add_compile_options("$<${optimised}:${flag}>")
    else()
        add_compile_options(${flag})
    endif()
endforeach()
add_compile_options(${hardening_CXXFLAGS})
add_link_options(${hardening_LDFLAGS})

# Newer dpkg adds these where the compiler has them; Debian 12's g++ does.
foreach(flag -fstack-clash-protection -fcf-protection=full)
    string(MAKE_C_IDENTIFIER "potetoko_has${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
        add_compile_options(${flag})
    endif()
endforeach()
# Debian 12's glibc start files (Scrt1.o, crti.o, crtn.o) carry no CET note, so the linker
# drops it from the program although all of its own code has the landing pads; the notes are
# set on the program, which the loader only honours when every library has them too.
if(potetoko_has_fcf_protection_full)
    add_link_options(-Wl,-z,ibt -Wl,-z,shstk)
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported()
