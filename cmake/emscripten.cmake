# What every target of the browser build shares (emcmake cmake ...).

# emcc runs its JavaScript optimizer under node, and Debian keeps acorn, which it needs, outside
# node's own search path.
find_path(POTETOKO_NODE_MODULES acorn/package.json
    PATHS /usr/share/nodejs /usr/lib/nodejs /usr/lib/node_modules NO_CMAKE_FIND_ROOT_PATH)
if(POTETOKO_NODE_MODULES)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${POTETOKO_NODE_MODULES})
endif()

# Tests run under node. emcmake asks for --experimental-wasm-threads, which node 20 refuses, and
# node's fetch cannot load the .wasm beside a test from a file path.
find_program(POTETOKO_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${POTETOKO_NODE};--no-experimental-fetch"
    CACHE STRING "Runs the tests of the browser build" FORCE)

# The page is a download: a release build is made for size.
add_compile_options($<$<CONFIG:Release>:-Oz>)
add_link_options($<$<CONFIG:Release>:-Oz>)
