/*
 * Reads the big-endian header of a font held in memory and returns the first reason to refuse it,
 * or nullopt. A plain font has one table directory at offset 0; a file starting with 'ttcf' lists
 * several directory offsets, and one bad font refuses the whole collection. The byte readers check
 * no bounds themselves, so their callers compare sizes before reading.
 */
#include "engine/text/font_file.h"

#include <cstdint>
#include <cstring>

namespace eng {
namespace {

// Shifts in one byte at a time, highest first, so 00 01 00 00 gives 0x00010000.
std::uint64_t bigEndian(std::span<const unsigned char> b, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | b[at + std::size_t(i)];
    return value;
}

std::string tagAt(std::span<const unsigned char> b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// One font's table directory, starting at `at`.
std::optional<std::string> directoryProblem(std::span<const unsigned char> b, std::size_t at) {
    if (at + 12 > b.size()) return std::string("its table directory is cut short");
    const std::uint32_t version = std::uint32_t(bigEndian(b, at, 4));
    if (version != 0x00010000 && tagAt(b, at) != "OTTO" && tagAt(b, at) != "true") {
        return std::string("it is not a TrueType or OpenType font");
    }
    const std::size_t tables = std::size_t(bigEndian(b, at + 4, 2));
    if (tables == 0) return std::string("it has no tables");
    // The header takes 12 bytes and each record 16, so two tables need 44 bytes from `at`. The
    // record reads below rely on this check.
    if (at + 12 + tables * 16 > b.size()) return std::string("its table directory is cut short");
    bool hasHead = false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = at + 12 + i * 16;
        // Offsets count from the start of the file, not from `at`, also inside a collection. Both
        // values have 32 bits but are held in 64, so their sum cannot wrap.
        const std::uint64_t offset = bigEndian(b, record + 8, 4);
        const std::uint64_t length = bigEndian(b, record + 12, 4);
        if (offset + length > b.size()) {
            return "its '" + tagAt(b, record) + "' table runs past the end of the file (" +
                   std::to_string(offset + length) + " of " + std::to_string(b.size()) + " bytes)";
        }
        const std::string tag = tagAt(b, record);
        hasHead = hasHead || tag == "head" || tag == "bhed";
    }
    if (!hasHead) return std::string("it has no 'head' table");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> fontFileProblem(std::span<const unsigned char> bytes) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "ttcf", 4) == 0) {
        // A collection: each font's directory is checked.
        const std::size_t fonts = std::size_t(bigEndian(bytes, 8, 4));
        if (fonts == 0 || 12 + fonts * 4 > bytes.size()) {
            return std::string("its collection header is cut short");
        }
        for (std::size_t i = 0; i < fonts; ++i) {
            if (auto problem =
                    directoryProblem(bytes, std::size_t(bigEndian(bytes, 12 + i * 4, 4)))) {
                return problem;
            }
        }
        return std::nullopt;
    }
    return directoryProblem(bytes, 0);
}

}  // namespace eng
