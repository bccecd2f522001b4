/*
 * Turns a property list's XML into a flat table of keys and values, and supplies the two decoding
 * steps for data carried as text: base64 to bytes, then zlib or gzip bytes to their inflated form.
 * Parsing stores each value's text together with its number where it has one, so the lookups
 * convert nothing and fall back to the caller's default. Broken input comes back as an empty
 * optional or a status. The functions share no mutable state.
 */
#include "engine/particles/property_list.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <pugixml.hpp>

#include "engine/core/number_text.h"

namespace eng {

namespace {

std::optional<double> parseNumber(std::string_view text) {
    while (!text.empty() && std::strchr(" \t\r\n", text.front())) text.remove_prefix(1);
    while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return parseDouble(text);
}

}  // namespace

// All or nothing: one malformed real or integer rejects the whole list. The reason is written only
// on failure, and error may be null.
std::optional<PropertyList> PropertyList::parse(std::string_view xml, std::string* error) {
    const auto fail = [error](std::string reason) -> std::optional<PropertyList> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (xml.substr(0, 6) == "bplist") {
        return fail("it is a binary property list; only the XML form is read");
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) return fail(std::string("not XML: ") + parsed.description());
    const pugi::xml_node dict = document.child("plist").child("dict");
    if (!dict) return fail("no <plist><dict> at the top");

    PropertyList list;
    // Steps between sibling keys of the top dict, so keys inside a nested dict are never taken for
    // top-level ones.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node value = key.next_sibling();
        if (!value) break;
        const std::string_view kind = value.name();
        Value entry;
        if (kind == "true" || kind == "false") {
            entry.text = std::string(kind);
            entry.number = kind == "true" ? 1.0 : 0.0;
        } else if (kind == "real" || kind == "integer" || kind == "string") {
            entry.text = value.child_value();
            // Strings are tried as numbers too, so a string holding 12 answers number() with 12;
            // one that isn't numeric keeps only its text.
            entry.number = parseNumber(entry.text);
            if (kind != "string" && !entry.number) {
                return fail("key " + std::string(key.child_value()) + ": not a number");
            }
        } else {
            continue;
        }
        // When a key repeats, the last readable value wins.
        list.m_values[key.child_value()] = std::move(entry);
    }
    return list;
}

double PropertyList::number(const std::string& key, double fallback) const {
    const auto found = m_values.find(key);
    return found != m_values.end() && found->second.number ? *found->second.number : fallback;
}

std::string PropertyList::text(const std::string& key, const std::string& fallback) const {
    const auto found = m_values.find(key);
    return found != m_values.end() ? found->second.text : fallback;
}

// Whitespace is skipped anywhere, but a digit after '=' or a character outside the alphabet fails
// the whole text. Padding isn't counted: "TQ" and "TQ==" both give one byte, the four leftover
// bits being dropped.
std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text) {
    static constexpr std::array<signed char, 256> kDigits = [] {
        std::array<signed char, 256> digits{};
        digits.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) digits[static_cast<unsigned char>(alphabet[i])] = char(i);
        return digits;
    }();
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() * 3 / 4);
    unsigned bits = 0;
    int bitCount = 0;
    bool padding = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int digit = kDigits[static_cast<unsigned char>(c)];
        if (digit < 0 || padding) return std::nullopt;
        // "TW" is 19 then 22, making 12 bits of value 1238; shifting right by 4 gives 77, and the
        // low 4 bits wait for the next digit. Older bits stay above them, hence the mask.
        bits = (bits << 6) | unsigned(digit);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<unsigned char>((bits >> bitCount) & 0xFF));
        }
    }
    return bytes;
}

Inflated inflateBytes(std::span<const unsigned char> data, std::size_t maxBytes) {
    Inflated result;
    z_stream stream{};
    // 15 + 32: the largest window, and detect a gzip or zlib header by itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return result;
    std::vector<unsigned char>& out = result.bytes;
    std::array<unsigned char, 16384> chunk;
    stream.next_in = const_cast<unsigned char*>(data.data());
    // zlib counts in 32 bits; a larger input is fed in parts.
    std::span<const unsigned char> rest = data;
    int status = Z_OK;
    bool tooLarge = false;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && !rest.empty()) {
            const std::size_t part = std::min<std::size_t>(rest.size(), 1u << 30);
            stream.next_in = const_cast<unsigned char*>(rest.data());
            stream.avail_in = static_cast<uInt>(part);
            rest = rest.subspan(part);
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const std::size_t produced = chunk.size() - stream.avail_out;
        // out never exceeds maxBytes, so the subtraction can't wrap. With a limit of 20000, a
        // first full chunk of 16384 leaves room for 3616 bytes.
        if (produced > maxBytes - out.size()) {
            tooLarge = true;
            break;
        }
        out.insert(out.end(), chunk.data(), chunk.data() + produced);
        // A full chunk may mean zlib still holds output, so only a partly filled one proves that
        // the input ran out early.
        if (status == Z_OK && stream.avail_in == 0 && rest.empty() && stream.avail_out != 0) {
            status = Z_BUF_ERROR;  // the input ended before the stream did
        }
    }
    inflateEnd(&stream);
    if (tooLarge) {
        result.status = Inflated::Status::TooLarge;
    } else if (status == Z_STREAM_END) {
        result.status = Inflated::Status::Done;
        return result;
    }
    // A failed or oversized stream hands back no partial bytes, and its memory is released.
    out.clear();
    out.shrink_to_fit();
    return result;
}

}  // namespace eng
