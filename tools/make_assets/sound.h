#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/make_assets/manifest.h"

namespace assets {

/// Sample rate of every generated sound (mono, 16-bit).
inline constexpr int kSampleRate = 22050;

/// Synthesises the sound of a manifest line (its voice, length and pitch); empty when the
/// voice is unknown.
std::vector<std::int16_t> synthesise(const Entry& e);
/// True when the voice names a known synthesiser.
bool knownVoice(const std::string& voice);
/// RIFF WAVE bytes (PCM 16-bit mono) of the samples.
std::vector<unsigned char> waveFile(const std::vector<std::int16_t>& samples);

}  // namespace assets
