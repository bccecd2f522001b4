#include "engine/storage/key_value_store.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {
namespace {

bool isValidKey(std::string_view key) {
    constexpr std::string_view kForbidden("=\n\r\0", 4);
    return !key.empty() && key.find_first_of(kForbidden) == std::string_view::npos;
}

// Reads "key=value" lines; nullopt when any line is not one.
std::optional<std::map<std::string, int>> parseStore(std::string_view text) {
    std::map<std::string, int> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view number = line.substr(equals + 1);
        if (!isValidKey(key)) return std::nullopt;
        int value = 0;
        const auto [next, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || next != number.data() + number.size() || number.empty()) {
            return std::nullopt;
        }
        values[std::string(key)] = value;
    }
    return values;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string fileName) : m_fileName(std::move(fileName)) {}

std::string KeyValueStore::path() const {
    return writableDir() + m_fileName;
}

void KeyValueStore::load() {
    if (m_loaded) return;
    m_loaded = true;
    const std::string file = path();
    const FileContents contents = readFileContents(file);
    if (contents.status == FileContents::Status::Missing) return;  // no file yet: empty
    if (!contents.read()) {
        // The player's settings may well be in there: never write over what was not read.
        m_unreadable = true;
        log("key-value store %s cannot be read (%s); settings are not saved this time",
            file.c_str(), contents.reason.c_str());
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(contents.bytes.data()),
                                contents.bytes.size());
    auto values = parseStore(text);
    if (!values) {
        log("key-value store %s is damaged; starting empty", file.c_str());
        return;
    }
    m_values = std::move(*values);
}

int KeyValueStore::getInteger(const std::string& key, int defaultValue) {
    load();
    const auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void KeyValueStore::setInteger(const std::string& key, int value) {
    if (!isValidKey(key)) {
        log("key-value store: key \"%s\" rejected (empty, or holds '=', a line break or NUL)",
            key.c_str());
        return;
    }
    load();
    m_values[key] = value;
}

bool KeyValueStore::flush() {
    load();
    if (m_unreadable) {
        log("key-value store: %s was not written, as it could not be read", path().c_str());
        return false;
    }
    std::string text;
    for (const auto& [key, value] : m_values) {
        text += key;
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    // The writer's log line names the file and the reason.
    return writeFileAtomically(path(), text.data(), text.size());
}

}  // namespace eng
