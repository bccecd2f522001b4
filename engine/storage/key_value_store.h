#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// A persistent store of integers by key: one small text file in the writable directory,
/// "store.txt", one "key=value" line per entry, replaced atomically on flush. Every line of
/// that form is kept, also one whose key this game does not know or whose value is not a
/// whole number (a later version, or a person, may have written it), and written back by
/// the next flush; a line that is not of that form is skipped, and the skipped lines are
/// named by number in one log line. A file that is there but cannot be read at all (no
/// permission, a folder, a link, a named pipe or a device in its place, or one longer than
/// kMaxFileBytes) reads as empty, and is then never written over.
/// A store file's text as the store reads it: every "key=value" line (a line's value as it
/// is written; the last line of a key wins), and the numbers of the lines it skips.
struct KeyValueText {
    std::map<std::string, std::string> values;
    std::vector<int> skippedLines;
};
KeyValueText parseKeyValueText(std::string_view text);
/// A value as getInteger reads it: a whole number, or nothing.
std::optional<int> wholeNumber(std::string_view value);

class KeyValueStore {
public:
    /// The longest settings file read or written. The game's own keys take a few dozen bytes;
    /// this leaves room for a thousand more lines from later versions or from a person, and
    /// still reads in a fraction of a millisecond on a phone and costs nothing to rewrite.
    static constexpr std::size_t kMaxFileBytes = std::size_t(64) << 10;

    /// Uses the file `fileName` inside the writable directory, read lazily on first use.
    explicit KeyValueStore(std::string fileName = "store.txt");

    /// The key's whole number; `defaultValue` when it is not there, or holds something
    /// else (said once in the log).
    int getInteger(const std::string& key, int defaultValue = 0);
    void setInteger(const std::string& key, int value);
    /// Writes every entry to the file; false (with a log line) when it could not be written,
    /// was left alone because it could not be read, or would be longer than kMaxFileBytes
    /// (the next start could not read it; the old file stays).
    bool flush();

    /// The path of the backing file.
    std::string path() const;

private:
    void load();

    std::string m_fileName;
    /// Each key's value as the file writes it.
    std::map<std::string, std::string> m_values;
    /// The keys whose value was found not to be a whole number.
    std::set<std::string> m_reportedKeys;
    bool m_loaded = false;
    bool m_unreadable = false;
};

}  // namespace eng
