# Builds files into a program: each becomes a C++ function that returns the file's bytes, so
# that the program carries it wherever it is copied or installed.
#
#   include(embed_file)
#   embed_file(SOURCE_VARIABLE FILE FUNCTION)
#
# adds the build step that writes FUNCTION's source (whose name SOURCE_VARIABLE receives) from
# FILE, again whenever FILE changes. The function returns std::string_view over the bytes, and
# a NUL follows them. The step runs this file as a script with INPUT, OUTPUT, FUNCTION and
# SOURCE_DIR set.
if(CMAKE_SCRIPT_MODE_FILE)
    file(READ "${INPUT}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # 24 bytes a line.
    string(REPEAT "0x..," 24 row)
    string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
    file(RELATIVE_PATH from "${SOURCE_DIR}" "${INPUT}")
    file(WRITE "${OUTPUT}.new"
        "// Made at build time from ${from} by cmake/embed_file.cmake.\n"
        "#include <string_view>\n\n"
        "namespace {\n"
        "// The NUL after the bytes also makes an array of an empty file.\n"
        "constexpr unsigned char kBytes[] = {\n    ${bytes}0};\n"
        "}  // namespace\n\n"
        "std::string_view ${FUNCTION}() {\n"
        "    return {reinterpret_cast<const char*>(kBytes), sizeof kBytes - 1};\n"
        "}\n")
    file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
    file(REMOVE "${OUTPUT}.new")
    return()
endif()

set(MIRAVELLE_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(embed_file source_variable input function)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp")
    add_custom_command(OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} "-DINPUT=${input}" "-DOUTPUT=${output}" "-DFUNCTION=${function}"
                "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" -P "${MIRAVELLE_EMBED_SCRIPT}"
        DEPENDS "${input}" "${MIRAVELLE_EMBED_SCRIPT}"
        COMMENT "Building ${input} into ${function}()")
    set(${source_variable} "${output}" PARENT_SCOPE)
endfunction()
