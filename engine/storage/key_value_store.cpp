/*
 * Reads a text file of key=value lines into a map sorted by key, answers integer lookups from that
 * map and writes the whole map back on request. Lookups, accepted changes and flushes go through
 * load(), which reads the disk at most once per store object, so later outside edits to the file
 * go unseen. setInteger changes memory only; nothing reaches the disk before flush(). Values stay
 * text in between and become numbers only when looked up.
 */
#include "engine/storage/key_value_store.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {
namespace {

// How many skipped lines the log line names one by one.
constexpr std::size_t kNamedLines = 10;

bool isValidKey(std::string_view key) {
    // The explicit length keeps the NUL in the set. '=' is barred because the key "a=b" holding 1
    // would read back as key "a" holding "b=1".
    constexpr std::string_view kForbidden("=\n\r\0", 4);
    return !key.empty() && key.find_first_of(kForbidden) == std::string_view::npos;
}

// A value the file can hold and give back as it was: one line, no NUL.
bool isValidValue(std::string_view value) {
    constexpr std::string_view kForbidden("\n\r\0", 3);
    return value.find_first_of(kForbidden) == std::string_view::npos;
}

}  // namespace

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    // from_chars skips no spaces and takes no '+', so " 5" and "+5" are refused while "-5" passes.
    // "12x" stops early at the 'x', and a number beyond int's range sets the error.
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || next != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

KeyValueText parseKeyValueText(std::string_view text) {
    KeyValueText parsed;
    int lineNumber = 0;
    while (!text.empty()) {
        // Blank lines count too, so the reported numbers match a text editor's.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Accepts CRLF files; a '\r' left anywhere else in the line gets it skipped.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        const std::string_view key = line.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
        if (equals == std::string_view::npos || !isValidKey(key) || !isValidValue(value)) {
            parsed.skippedLines.push_back(lineNumber);
            continue;
        }
        parsed.values[std::string(key)] = std::string(value);
    }
    return parsed;
}

namespace {

// "line 3 is", or "lines 1, 2 and 4 are", or "lines 1, 2, ... 10 and 990 more are".
std::string lineList(const std::vector<int>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    const std::size_t named = std::min(lines.size(), kNamedLines);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == named && named == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (lines.size() > named) text += " and " + std::to_string(lines.size() - named) + " more";
    return text + (lines.size() == 1 ? " is" : " are");
}

}  // namespace

KeyValueStore::KeyValueStore(std::string fileName) : m_fileName(std::move(fileName)) {}

std::string KeyValueStore::path() const {
    return writableDir() + m_fileName;
}

void KeyValueStore::load() {
    if (m_loaded) return;
    // Set before the read, so a failed read is not tried again and m_unreadable holds for this
    // object's life.
    m_loaded = true;
    const std::string file = path();
    const FileContents contents = readDataFile(file, kMaxFileBytes);
    if (contents.status == FileContents::Status::Missing) return;  // no file yet: empty
    if (!contents.read()) {
        // The player's settings may well be in there: never write over what was not read.
        m_unreadable = true;
        log("key-value store %s cannot be read (%s); settings are not saved this time",
            file.c_str(), contents.reason.c_str());
        return;
    }
    // The view borrows the file's bytes; the parser copies keys and values into strings, so the
    // map can outlive them.
    KeyValueText parsed = parseKeyValueText(std::string_view(
        reinterpret_cast<const char*>(contents.bytes.data()), contents.bytes.size()));
    if (!parsed.skippedLines.empty()) {
        log("key-value store %s: %s not key=value, skipped; the other lines are kept", file.c_str(),
            lineList(parsed.skippedLines).c_str());
    }
    m_values = std::move(parsed.values);
}

int KeyValueStore::getInteger(const std::string& key, int defaultValue) {
    load();
    const auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const auto value = wholeNumber(it->second)) return *value;
    // insert reports true only the first time, which limits the log to one line per key. The text
    // itself stays in the map for the next flush.
    if (m_reportedKeys.insert(key).second) {
        log("key-value store: %s does not hold a whole number; using %d", key.c_str(),
            defaultValue);
    }
    return defaultValue;
}

void KeyValueStore::setInteger(const std::string& key, int value) {
    if (!isValidKey(key)) {
        log("key-value store: key \"%s\" rejected (empty, or holds '=', a line break or NUL)",
            key.c_str());
        return;
    }
    // Must come before the assignment: a later load would replace the whole map and lose the new
    // value.
    load();
    m_values[key] = std::to_string(value);
}

bool KeyValueStore::flush() {
    // Without this, flushing an unused store would replace the file's entries with nothing.
    load();
    if (m_unreadable) {
        log("key-value store: %s was not written, as it could not be read", path().c_str());
        return false;
    }
    std::string text;
    for (const auto& [key, value] : m_values) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    }
    // The same limit as load() passes to its read; a text of exactly 65536 bytes is still written.
    if (text.size() > kMaxFileBytes) {
        log("key-value store: %s was not written: its %zu bytes would be more than the %zu a "
            "settings file may hold",
            path().c_str(), text.size(), kMaxFileBytes);
        return false;
    }
    // The writer's log line names the file and the reason.
    return writeFileAtomically(path(), text.data(), text.size());
}

}  // namespace eng
