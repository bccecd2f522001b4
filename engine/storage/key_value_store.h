#pragma once

#include <map>
#include <string>

namespace eng {

/// A persistent store of integers by key: one small text file in the writable directory,
/// "store.txt", one "key=value" line per entry, replaced atomically on flush. A damaged
/// file reads as empty and is reported in the log once. A file that is there but cannot be
/// read (no permission, a folder) reads as empty too, and is then never written over.
class KeyValueStore {
public:
    /// Uses the file `fileName` inside the writable directory, read lazily on first use.
    explicit KeyValueStore(std::string fileName = "store.txt");

    int getInteger(const std::string& key, int defaultValue = 0);
    void setInteger(const std::string& key, int value);
    /// Writes every entry to the file; false (with a log line) when it could not be written
    /// or was left alone because it could not be read.
    bool flush();

    /// The path of the backing file.
    std::string path() const;

private:
    void load();

    std::string m_fileName;
    std::map<std::string, int> m_values;
    bool m_loaded = false;
    bool m_unreadable = false;
};

}  // namespace eng
