#pragma once

#include <string>
#include <vector>

#include "engine/platform/files.h"

/// The two ways the engine saves: on its thread, and in slices between frames (the browser's
/// way).
struct SaveWay {
    const char* name;
    int threads;
};
inline constexpr SaveWay kSaveWays[] = {{"on the saves' thread", 1},
                                        {"in slices between frames", 0}};

/// The file's bytes (none when it cannot be read).
inline std::vector<unsigned char> bytesOf(const std::string& path) {
    return eng::readFile(path).value_or(std::vector<unsigned char>{});
}
