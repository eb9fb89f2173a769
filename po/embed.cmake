# Writes the compiled catalogues into a C++ source as byte arrays, so that every program carries
# them and reads them the same way, with or without a gettext library on its platform.
# -DOUTPUT=<file.cpp> -DLANGUAGES=<en;...> -DFILES=<en.mo;...>
set(source "// Made by po/embed.cmake from the catalogues in po/.\n#include \"catalogue_files.h\"\n\n")
string(APPEND source "namespace ui::catalogues {\n\nnamespace {\n")
set(entries "")
foreach(language file IN ZIP_LISTS LANGUAGES FILES)
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(MAKE_C_IDENTIFIER "${language}" name)
    string(APPEND source "const std::uint8_t mo_${name}[] = {${hex}};\n")
    string(APPEND entries "    {\"${language}\", mo_${name}},\n")
endforeach()
string(APPEND source "const CatalogueFile all[] = {\n${entries}};\n} // namespace\n\n")
string(APPEND source "const std::span<const CatalogueFile> files = all;\n\n} // namespace ui::catalogues\n")
file(WRITE "${OUTPUT}.tmp" "${source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
