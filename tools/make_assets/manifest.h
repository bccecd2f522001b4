#pragma once

// The asset manifest: one line per file of the pack. Shared by the generator and the tests,
// so both read the same format the same way.
//
//   png   <W>x<H>   <shape>  <#rrggbb>  "<label>"    "<file>"  [key=value ...]
//   sound <secs>s   <voice>  <Hz>hz     "<mood>"     "<file>"  [loop]
//   plist <W>x<H>   <preset> <#rrggbb>  "<texture>"  "<file>"
//   font  <package> <-> <-> "<source path>" "<file>"
//
// For a plist the size is that of its particle texture, and an empty texture name means the
// texture travels inside the file. A `#` starts a comment line.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

/// What kind of file a manifest line makes.
enum class Kind { Picture, Sound, Particles, Font };

/// One manifest line, split into its fields.
struct Entry {
    Kind kind = Kind::Picture;
    int width = 0, height = 0;   ///< pixels (pictures, particle textures)
    double seconds = 0.0;        ///< sounds
    double hertz = 0.0;          ///< sounds: base pitch
    std::string shape;           ///< drawing routine, voice or emitter preset; font: package
    unsigned colour = 0xffffff;  ///< 0xRRGGBB
    std::string label;           ///< text on the picture; sound mood; plist texture file
    std::string file;            ///< file name in the pack, letter for letter
    std::map<std::string, std::string> options;  ///< key=value extras; bare words map to ""
    int line = 0;

    bool has(const std::string& key) const { return options.count(key) != 0; }
    std::string option(const std::string& key, const std::string& fallback = {}) const {
        auto it = options.find(key);
        return it == options.end() ? fallback : it->second;
    }
    double number(const std::string& key, double fallback) const {
        auto it = options.find(key);
        return it == options.end() ? fallback : std::atof(it->second.c_str());
    }
};

/// A parsed manifest plus the problems found in it (one message per bad line).
struct Manifest {
    std::vector<Entry> entries;
    std::vector<std::string> errors;
};

namespace detail {

inline std::vector<std::string> splitFields(std::string_view line, std::string* error) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                *error = "unterminated quote";
                return {};
            }
            fields.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        fields.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

inline bool parseSize(const std::string& text, int* w, int* h) {
    std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long a = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x) return false;
    long b = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0') return false;
    if (a <= 0 || b <= 0 || a > 8192 || b > 8192) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

inline std::optional<double> parseSuffixed(const std::string& text, std::string_view suffix) {
    if (text.size() <= suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    std::string number = text.substr(0, text.size() - suffix.size());
    double value = std::strtod(number.c_str(), &end);
    if (*end != '\0' || value <= 0.0) return std::nullopt;
    return value;
}

inline std::optional<unsigned> parseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0') return std::nullopt;
    return static_cast<unsigned>(value);
}

}  // namespace detail

/// Parses manifest text. Bad lines are left out and reported in `errors`.
inline Manifest parseManifest(std::string_view text) {
    Manifest manifest;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](const std::string& why) {
            manifest.errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        std::string error;
        std::vector<std::string> f = detail::splitFields(line, &error);
        if (!error.empty()) {
            fail(error);
            continue;
        }
        if (f.size() < 6) {
            fail("expected at least six fields");
            continue;
        }
        Entry e;
        e.line = lineNumber;
        e.shape = f[2];
        e.label = f[4];
        e.file = f[5];
        for (std::size_t i = 6; i < f.size(); ++i) {
            std::size_t eq = f[i].find('=');
            if (eq == std::string::npos) {
                e.options[f[i]] = "";
            } else {
                e.options[f[i].substr(0, eq)] = f[i].substr(eq + 1);
            }
        }
        bool ok = true;
        if (f[0] == "png" || f[0] == "plist") {
            e.kind = f[0] == "png" ? Kind::Picture : Kind::Particles;
            auto colour = detail::parseColour(f[3]);
            ok = detail::parseSize(f[1], &e.width, &e.height) && colour.has_value();
            if (colour) e.colour = *colour;
        } else if (f[0] == "sound") {
            e.kind = Kind::Sound;
            auto seconds = detail::parseSuffixed(f[1], "s");
            auto hertz = detail::parseSuffixed(f[3], "hz");
            ok = seconds.has_value() && hertz.has_value();
            if (ok) {
                e.seconds = *seconds;
                e.hertz = *hertz;
            }
        } else if (f[0] == "font") {
            e.kind = Kind::Font;
            e.shape = f[1];
        } else {
            fail("unknown kind '" + f[0] + "'");
            continue;
        }
        if (!ok || e.file.empty()) {
            fail("bad size, colour or file name");
            continue;
        }
        manifest.entries.push_back(std::move(e));
        if (end == text.size()) break;
    }
    return manifest;
}

}  // namespace assets
