/*
 * Builds particle property lists as text, including pictures embedded in them. Picture bytes are
 * compressed, turned into base64, wrapped as a string value, joined with the other entries and
 * written to disk. Values are pasted in as they are, which lets a test put in malformed ones on
 * purpose.
 */
#pragma once

#include <zlib.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

/// Particle property-list files made by the tests themselves.
namespace particle_files {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string real(double value) {
    // to_string writes six decimals, so 0.2 becomes 0.200000 and finer digits are lost.
    return "<real>" + std::to_string(value) + "</real>";
}
inline std::string integer(int value) {
    return "<integer>" + std::to_string(value) + "</integer>";
}
inline std::string text(const std::string& value) {
    // Nothing is escaped: a value containing & or < would break the XML.
    return "<string>" + value + "</string>";
}

inline std::string plist(const Entries& entries) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    // Entries keep their given order, duplicates included; each value must already carry its tag.
    for (const auto& [key, value] : entries) xml += "  <key>" + key + "</key>" + value + "\n";
    return xml + "</dict>\n</plist>\n";
}

inline std::string base64(const std::vector<unsigned char>& bytes) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form 24 bits, read as four groups of six; missing bytes count as zero and
        // are marked with =. The single byte 0xFF gives the groups 63 and 48, so "/w==".
        const unsigned n = unsigned(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? unsigned(bytes[i + 1]) << 8 : 0u) |
                           (i + 2 < bytes.size() ? unsigned(bytes[i + 2]) : 0u);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
        // 76 characters and their line break make 77, hence the remainder.
        if (out.size() % 77 == 76) out += '\n';  // tools wrap their lines
    }
    return out;
}

/// Deflates with a gzip (windowBits 31) or zlib (15) wrapper.
inline std::vector<unsigned char> compress(const std::vector<unsigned char>& bytes,
                                           int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The buffer must hold the whole result, because deflate is called only once, with Z_FINISH.
    std::vector<unsigned char> out(deflateBound(&stream, uLong(bytes.size())) + 32);
    stream.next_in = const_cast<unsigned char*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline void writeFile(const std::string& path, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the file is complete when this
    // returns.
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace particle_files
