#pragma once

#include <cstdint>
#include <string>

namespace eng {

/// The device's language as a lower-case code of two or three letters ("en", "fil"); "en"
/// when unknown. Unless overridden it comes from the environment (LC_ALL, then LC_MESSAGES,
/// then LANG; "C" and "POSIX" mean English) or, where none is set, from the platform.
std::string deviceLanguage();
/// Overrides the device language (runner's --lang, tests) with a code or a locale name
/// ("fr", "fr_FR.UTF-8"); empty clears the override.
void setDeviceLanguage(const std::string& code);
/// The language part of a locale name, lower case ("fr_FR.UTF-8" → "fr", "fil_PH" → "fil",
/// "C" → "en"); empty when it names no language.
std::string languageOfLocale(const std::string& locale);

/// A uniformly distributed unsigned 32-bit random source, seedable for replays and tests.
class Random {
public:
    static std::uint32_t next();
    /// Seeds this stream and, from the same seed, ParticleRandom's.
    static void seed(std::uint64_t value);
};

/// The particles' own random stream, seeded by Random::seed: the game's draws (reactions)
/// never depend on how many particles happen to be alive, and a seeded run still repeats.
class ParticleRandom {
public:
    static std::uint32_t next();
};

}  // namespace eng
