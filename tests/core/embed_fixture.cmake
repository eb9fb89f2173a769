# Writes a file into a C++ source as a byte array named transcriptFixture.
# -DINPUT=<file> -DOUTPUT=<file.cpp>
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
file(WRITE "${OUTPUT}.tmp" "// Made by tests/core/embed_fixture.cmake.\n#include \"transcript_fixture.h\"\n\n"
    "namespace {\nconst std::uint8_t bytes[] = {${hex}};\n} // namespace\n\n"
    "const std::span<const std::uint8_t> transcriptFixture = bytes;\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
