#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/platform/log.h"

namespace fuzz {

/// The engine's warnings are expected by the thousand here; printing them only slows the run.
inline void quietEngine() {
    static const bool quiet = [] {
        eng::Log::setStderrEnabled(false);
        return true;
    }();
    (void)quiet;
}

/// True when the input names a device or system file, which a loader would read from disk.
inline bool namesDeviceFiles(std::string_view text) {
    for (const std::string_view root : {"/dev", "/proc", "/sys", "/run"}) {
        if (text.find(root) != std::string_view::npos) return true;
    }
    return false;
}

/// A fresh folder for the whole run, in memory where the system has such a folder (a file
/// system on a disk makes each save thirty times slower).
inline std::string temporaryFolder(const char* name) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / name).string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    static std::string removeAtExit;
    removeAtExit = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removeAtExit, ignored);
    });
    return pattern;
}

}  // namespace fuzz
