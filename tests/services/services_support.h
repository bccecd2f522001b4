#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/files.h"
#include "engine/platform/log.h"

/// Runs its scope as a user who does not own the test's files, so that a file without read
/// permission really cannot be read (root reads everything). Nothing changes for others.
class AsAnotherUser {
public:
    AsAnotherUser() : m_wasRoot(::geteuid() == 0) {
        if (m_wasRoot) m_switched = ::seteuid(kNobody) == 0;
    }
    ~AsAnotherUser() {
        if (m_switched) (void)::seteuid(0);
    }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool m_wasRoot = false;
    bool m_switched = false;
};

/// A fresh writable directory and a captured engine log for each test.
class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "miravelle-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
        eng::setWritableDir(m_dir);
        eng::Log::setStderrEnabled(false);
        m_sink = eng::Log::addSink([this](std::string_view line) { m_log.emplace_back(line); });
    }
    ~ServicesTest() override {
        eng::Log::removeSink(m_sink);
        eng::Log::setStderrEnabled(true);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    const std::string& dir() const { return m_dir; }
    std::string file(const std::string& name) const { return m_dir + "/" + name; }
    void writeText(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(eng::writeFileAtomically(file(name), text.data(), text.size()));
    }
    std::string readText(const std::string& name) const {
        const auto bytes = eng::readFile(file(name));
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }
    /// The names in the writable directory.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    /// The log lines that mention `text`.
    int linesMentioning(const std::string& text) const {
        int count = 0;
        for (const std::string& line : m_log) count += line.find(text) != std::string::npos;
        return count;
    }

    std::vector<std::string> m_log;

private:
    std::string m_dir;
    int m_sink = -1;
};
