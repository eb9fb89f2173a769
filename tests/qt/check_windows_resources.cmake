# Compiles the Windows resource script with a cross resource compiler, reads the object back
# as a script, and checks the version block and the icon the program file carries.
# -DWINDRES=... -DPREPROCESSOR=... -DRC=... -DSCRATCH=...
if(NOT WINDRES)
    message(FATAL_ERROR "x86_64-w64-mingw32-windres is missing: scripts/deps.sh --tests installs it")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

# Only the resource compiler's own pragmas are used, so the host preprocessor serves.
execute_process(
    COMMAND "${WINDRES}" "--preprocessor=${PREPROCESSOR}" --preprocessor-arg=-E
            --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
            -i "${RC}" -O coff -o "${SCRATCH}/potetoko_rc.o"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "windres could not compile ${RC}:\n${errors}")
endif()
execute_process(
    COMMAND "${WINDRES}" -J coff -i "${SCRATCH}/potetoko_rc.o" -O rc -o "${SCRATCH}/read_back.rc"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "windres could not read the object back:\n${errors}")
endif()
file(READ "${SCRATCH}/read_back.rc" script)

# The names are UTF-8 in the script; read back as UTF-16 they are the code points of ぽてとこ.
set(expected
    "FILEVERSION 1, 0, 0, 2"
    "PRODUCTVERSION 1, 0, 0, 2"
    "VALUE \"FileVersion\", \"1.00.0002\""
    "VALUE \"ProductVersion\", \"1.00.0002\""
    "VALUE \"ProductName\", L\"\\x307d\\x3066\\x3068\\x3053\""
    "VALUE \"FileDescription\", L\"\\x307d\\x3066\\x3068\\x3053\""
    "VALUE \"Translation\", 0x411, 1200"
    "\"IDI_ICON1\" 14 /* RT_GROUP_ICON */")
foreach(line IN LISTS expected)
    string(FIND "${script}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the resources lack: ${line}\n--- read back:\n${script}")
    endif()
endforeach()
