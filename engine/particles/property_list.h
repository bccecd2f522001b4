#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// The top-level dictionary of a property-list file (<plist><dict>…), flattened to its
/// scalar values: <real>, <integer>, <string>, <true/> and <false/>. Nested dictionaries
/// and arrays are skipped.
class PropertyList {
public:
    /// Parses property-list XML; nullopt with the reason in `error` when it is not one.
    static std::optional<PropertyList> parse(std::string_view xml, std::string* error = nullptr);

    bool has(const std::string& key) const { return m_values.count(key) != 0; }
    /// The value as a number (true = 1, false = 0, numeric strings read as numbers); the
    /// fallback when the key is missing or not numeric.
    double number(const std::string& key, double fallback) const;
    /// The value's text as written; the fallback when the key is missing.
    std::string text(const std::string& key, const std::string& fallback = {}) const;
    std::size_t size() const { return m_values.size(); }

private:
    struct Value {
        std::string text;
        std::optional<double> number;
    };
    std::map<std::string, Value> m_values;
};

/// Decodes base64 text (white space ignored, padding optional); nullopt on a bad character.
std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text);

/// What inflating gave.
struct Inflated {
    enum class Status {
        Done,           ///< `bytes` holds the whole data
        NotCompressed,  ///< neither gzip nor zlib, or cut short or damaged
        TooLarge,       ///< it would inflate past the cap; inflating stopped there
    };
    Status status = Status::NotCompressed;
    std::vector<unsigned char> bytes;  ///< empty unless Done
};

/// Inflates gzip- or zlib-wrapped deflate data, stopping as soon as the output would pass
/// `maxBytes`, so a small file that claims gigabytes costs at most that much.
Inflated inflateBytes(std::span<const unsigned char> data, std::size_t maxBytes);

}  // namespace eng
