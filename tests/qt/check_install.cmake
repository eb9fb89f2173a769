# Installs the build into a scratch prefix and checks what a Linux desktop finds there.
# -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DPROGRAM_DIR=... -DDATADIR=... -DMANDIR=...
# -DDOCDIR=... -DVERSION=... -DRELEASE_DATE=... -DDESKTOP_FILE_VALIDATE=... -DAPPSTREAMCLI=...
# -DGZIP=...
foreach(tool DESKTOP_FILE_VALIDATE APPSTREAMCLI GZIP)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} is missing: scripts/deps.sh --tests installs it")
    endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${errors}")
endif()

set(binary "${PREFIX}/${PROGRAM_DIR}/potetoko")
set(desktop "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop")
set(metainfo "${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
foreach(file IN ITEMS "${binary}" "${desktop}" "${metainfo}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The program finds its libraries where the system keeps them, with no search path of its own.
file(READ_ELF "${binary}" RUNPATH runpath RPATH rpath)
if(runpath OR rpath)
    message(FATAL_ERROR "${binary} carries a library search path: ${runpath}${rpath}")
endif()

# Each hicolor size holds a PNG of that size; width and height stand at bytes 16..23.
foreach(size 32 48 64 128 256)
    set(icon "${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
    if(NOT EXISTS "${icon}")
        message(FATAL_ERROR "not installed: ${icon}")
    endif()
    file(READ "${icon}" header OFFSET 16 LIMIT 8 HEX)
    math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${expected}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    math(EXPR missing "8 - ${length}")
    string(REPEAT "0" ${missing} zeros)
    if(NOT header STREQUAL "${zeros}${digits}${zeros}${digits}")
        message(FATAL_ERROR "${icon} is not ${size} x ${size} (header ${header})")
    endif()
endforeach()

execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT status EQUAL 0 OR NOT report STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${report}")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic "${metainfo}"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
# Pedantic notes are let through (the id's capitals are the reverse-DNS name's); no error,
# warning or piece of information is.
if(NOT status EQUAL 0 OR report MATCHES "(^|\n)[EWI]: ")
    message(FATAL_ERROR "appstreamcli validate:\n${report}")
endif()

# The validators check each file alone; these tie them to each other and to the version.
function(require file text)
    file(READ "${file}" content)
    string(FIND "${content}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${file} lacks: ${text}")
    endif()
endfunction()
require("${desktop}" "Name=ぽてとこ\n")
# The catalogues merged in: the design's Japanese first, English beside it.
require("${desktop}" "GenericName=競馬ゲーム\n")
require("${desktop}" "GenericName[en]=Horse-Race Game\n")
# By its full path: a prefix's games folder need not be on the PATH.
require("${desktop}" "Exec=${PREFIX}/${PROGRAM_DIR}/potetoko\n")
require("${desktop}" "Icon=${APP_ID}\n")
require("${metainfo}" "<id>${APP_ID}</id>")
require("${metainfo}" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
require("${metainfo}" "<release version=\"${VERSION}\" date=\"${RELEASE_DATE}\">")
require("${metainfo}" "<p xml:lang=\"ja\">")
require("${metainfo}" "<content_attribute id=\"money-gambling\">moderate</content_attribute>")

# The manual pages in both languages and the changelog, compressed, each for this version.
function(require_compressed file text)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
    execute_process(COMMAND "${GZIP}" -dc "${file}" RESULT_VARIABLE status
                    OUTPUT_VARIABLE content ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${file} is not gzip data: ${errors}")
    endif()
    string(FIND "${content}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${file} lacks: ${text}")
    endif()
endfunction()
set(title ".TH POTETOKO 6 \"${RELEASE_DATE}\" \"potetoko ${VERSION}\" ")
require_compressed("${PREFIX}/${MANDIR}/man6/potetoko.6.gz" "${title}\"Games\"\n.SH NAME\n")
require_compressed("${PREFIX}/${MANDIR}/ja/man6/potetoko.6.gz" "${title}\"ゲーム\"\n")
require_compressed("${PREFIX}/${MANDIR}/ja/man6/potetoko.6.gz" "\n.SH 名前\n")
require_compressed("${PREFIX}/${DOCDIR}/changelog.gz" "potetoko (${VERSION}) ")
