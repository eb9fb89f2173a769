# Builds the Debian package and checks what it installs and what it asks for.
# -DCPACK=... -DCONFIG=... -DSCRATCH=... -DAPP_ID=... -DVERSION=... -DDPKG_DEB=... -DLICENSE=...
# -DBUILD_DIR=...
if(NOT DPKG_DEB)
    message(FATAL_ERROR "dpkg-deb is missing: scripts/deps.sh --tests installs dpkg-dev")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${CONFIG}" -B "${SCRATCH}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/built_package.cmake)
built_package("${SCRATCH}" deb)

execute_process(COMMAND "${DPKG_DEB}" --contents ${deb} OUTPUT_VARIABLE contents
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot read ${deb}")
endif()
set(files
    ./usr/games/potetoko
    ./usr/share/applications/${APP_ID}.desktop
    ./usr/share/metainfo/${APP_ID}.metainfo.xml
    ./usr/share/man/man6/potetoko.6.gz
    ./usr/share/man/ja/man6/potetoko.6.gz
    ./usr/share/doc/potetoko/changelog.gz)
foreach(size 32 48 64 128 256)
    list(APPEND files ./usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(file IN LISTS files)
    string(FIND "${contents}" " ${file}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the package lacks ${file}:\n${contents}")
    endif()
endforeach()

function(field name out)
    execute_process(COMMAND "${DPKG_DEB}" --field ${deb} ${name} OUTPUT_VARIABLE value
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
field(Package package)
field(Version version)
field(Depends depends)
if(NOT package STREQUAL "potetoko" OR NOT version STREQUAL "${VERSION}")
    message(FATAL_ERROR "package ${package} ${version}, expected potetoko ${VERSION}")
endif()
# The Qt libraries, the platform plugins that open its window on X11 and on Wayland and a
# Japanese Gothic font.
foreach(dependency libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-wayland
        fonts-ipafont-gothic)
    string(FIND "${depends}" "${dependency}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Depends lacks ${dependency}: ${depends}")
    endif()
endforeach()

# The license, as Debian's machine-readable copyright file: the holder and, read back from its
# indented form, the whole text of LICENSE after the copyright line.
set(unpacked "${SCRATCH}/unpacked")
execute_process(COMMAND "${DPKG_DEB}" -x ${deb} "${unpacked}" RESULT_VARIABLE status)
set(copyright "${unpacked}/usr/share/doc/potetoko/copyright")
if(NOT status EQUAL 0 OR NOT EXISTS "${copyright}")
    message(FATAL_ERROR "the package has no usr/share/doc/potetoko/copyright")
endif()
file(READ "${copyright}" copyright_text)
file(READ "${LICENSE}" license)
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)" matched "${license}")
set(holder "${CMAKE_MATCH_1}")
set(terms "${CMAKE_MATCH_2}")
foreach(field
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "\nFiles: *\n" "\nCopyright: ${holder}\n" "\nLicense: Expat\n")
    string(FIND "${copyright_text}" "${field}" at)
    if(at EQUAL -1 OR holder STREQUAL "")
        message(FATAL_ERROR "the copyright file lacks \"${field}\":\n${copyright_text}")
    endif()
endforeach()
string(REGEX MATCH "\nLicense: Expat\n(.*)" matched "${copyright_text}")
set(field_text "${CMAKE_MATCH_1}")
# Every line of the text is indented, and a blank one is written " ." so the field goes on.
string(REGEX MATCH "(^|\n)([^ ]| *\n)" unindented "${field_text}")
if(NOT unindented STREQUAL "")
    message(FATAL_ERROR "the copyright file's license has a line that ends the field:\n"
                        "${copyright_text}")
endif()
string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" indented "${field_text}")
string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" indented "${indented}")
string(REGEX REPLACE "(^|\n) " "\\1" read_back "${indented}")
if(NOT read_back STREQUAL terms)
    message(FATAL_ERROR "the copyright file's license differs from LICENSE:\n${read_back}")
endif()

# cmake --install into the package's prefix puts the same files in the same places, each with
# the same bytes but the program, which the package carries stripped.
set(installed "${SCRATCH}/installed")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${installed}"
                        "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${errors}")
endif()
file(GLOB_RECURSE from_install LIST_DIRECTORIES false RELATIVE "${installed}" "${installed}/*")
file(GLOB_RECURSE from_package LIST_DIRECTORIES false RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT from_install)
list(SORT from_package)
if(NOT from_install STREQUAL from_package)
    message(FATAL_ERROR "cmake --install and the package differ:\n"
                        "installed: ${from_install}\npackaged:  ${from_package}")
endif()
foreach(file IN LISTS from_package)
    if(file STREQUAL "usr/games/potetoko")
        continue()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${installed}/${file}"
                            "${unpacked}/${file}" RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${file} differs between cmake --install and the package")
    endif()
endforeach()
