#pragma once

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/render/png_saver.h"

/// The save calls every save goes through while it lives. The saves of one file can have their
/// writes held until the test lets them through (so a test looks at the game while a save
/// waits off the game thread), or their renames fail as the system's would; its renames done
/// are counted. Saves off the game thread make these calls there; all it keeps is under its
/// lock.
class TestSaveCalls : public eng::SaveCalls {
public:
    struct Options {
        bool holdWrites = false;
        int renameError = 0;                  ///< errno of a failing rename; 0: renames go through
        std::string file = "Image_Save.png";  ///< the file whose saves it holds or fails
    };

    explicit TestSaveCalls(Options options) : m_options(options) {
        m_previous = eng::setSaveCalls(this);
    }
    /// Lets every held write through, and waits for the engine's saves to end before the
    /// calls go: a save keeps the calls it started with to its end.
    ~TestSaveCalls() override {
        release();
        if (eng::Engine* engine = eng::Engine::instance()) engine->saves().finish();
        eng::setSaveCalls(m_previous);
    }
    TestSaveCalls(const TestSaveCalls&) = delete;
    TestSaveCalls& operator=(const TestSaveCalls&) = delete;

    int makeTemporary(std::string& pathTemplate) override {
        const int fd = SaveCalls::makeTemporary(pathTemplate);
        const bool held = m_options.holdWrites &&
                          pathTemplate.find("/." + m_options.file + ".tmp-") != std::string::npos;
        std::lock_guard lock(m_mutex);
        if (held && fd >= 0) m_heldFds.insert(fd);
        return fd;
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        {
            std::unique_lock lock(m_mutex);
            if (m_heldFds.count(fd) > 0) {
                ++m_writesHeld;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
                m_heldFds.erase(fd);
            }
        }
        return SaveCalls::write(fd, bytes, size);
    }
    int rename(const std::string& from, const std::string& to) override {
        const bool ours = to.size() > m_options.file.size() &&
                          to.compare(to.size() - m_options.file.size() - 1, std::string::npos,
                                     "/" + m_options.file) == 0;
        if (ours && m_options.renameError != 0) {
            errno = m_options.renameError;
            return -1;
        }
        const int result = SaveCalls::rename(from, to);
        std::lock_guard lock(m_mutex);
        if (ours && result == 0) ++m_renames;
        return result;
    }

    /// Waits until a save of the held file has come to its write (a minute at most, for a
    /// machine that is slow and busy); false when none came.
    bool waitForAWrite() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1),
                                  [this] { return m_writesHeld > 0; });
    }
    /// Lets the held writes through, and every write after them.
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    /// Renames that put the file in place.
    int renames() const {
        std::lock_guard lock(m_mutex);
        return m_renames;
    }

private:
    Options m_options;
    eng::SaveCalls* m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<int> m_heldFds;
    int m_writesHeld = 0;
    int m_renames = 0;
    bool m_released = false;
};
