#pragma once

#include <cstdint>
#include <string>

namespace eng {

/// The device's language as a two-letter lower-case code ("en" when unknown).
/// From SDL_GetPreferredLocales unless overridden.
std::string deviceLanguage();
/// Overrides the device language (runner's --lang, tests); empty clears the override.
void setDeviceLanguage(const std::string& code);

/// A uniformly distributed unsigned 32-bit random source, seedable for replays and tests.
class Random {
public:
    static std::uint32_t next();
    static void seed(std::uint64_t value);
};

}  // namespace eng
