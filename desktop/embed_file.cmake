# Writes a C++ source file whose one function returns the bytes of a file, so that the runner
# carries that file wherever it is copied or installed. Run at build time:
#   cmake -DINPUT=FILE -DOUTPUT=SOURCE.cpp -DFUNCTION=NAME -DSOURCE_DIR=DIR -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# 24 bytes a line.
string(REPEAT "0x..," 24 row)
string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
file(RELATIVE_PATH from "${SOURCE_DIR}" "${INPUT}")
file(WRITE "${OUTPUT}.new"
"// Made at build time from ${from} by desktop/embed_file.cmake.\n"
"#include <string_view>\n\n"
"namespace {\n"
"// One byte more than the file, so that an empty file still makes an array.\n"
"constexpr unsigned char kBytes[] = {\n    ${bytes}0};\n"
"}  // namespace\n\n"
"std::string_view ${FUNCTION}() {\n"
"    return {reinterpret_cast<const char*>(kBytes), sizeof kBytes - 1};\n"
"}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
