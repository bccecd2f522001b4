#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_RWops;

namespace eng {

/// The longest effect file the mixer decodes whole into memory (music is streamed).
inline constexpr std::int64_t kMaxEffectFileBytes = 16 << 20;

/// Opens a sound file for reading; null, with the reason in `why` ("it is a folder, not a
/// file", or the system's), when it cannot be read as one.
SDL_RWops* openSoundFile(const std::string& path, std::string& why);

/// Checks a sound file's header before the mixer sees it. A WAV or AIFF file must state
/// 1 to 8 channels, a rate of 4,000 to 384,000 Hz and a sample size, and each of its chunks,
/// the sound data among them, must fit inside the file, which must hold at least one sample
/// of each channel; other formats are the mixer's to
/// judge. A file longer than `maxBytes` is refused whatever it holds. The stream is left at
/// its start. Returns why the file is refused, or nullopt when it may go to the mixer.
std::optional<std::string> soundFileProblem(SDL_RWops* stream, std::int64_t maxBytes = INT64_MAX);

}  // namespace eng
