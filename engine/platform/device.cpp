#include "engine/platform/device.h"

#include <SDL.h>

#include <cctype>
#include <random>

namespace eng {
namespace {

std::string& languageOverride() {
    static std::string code;
    return code;
}

// A fixed default seed, so an unseeded run is as repeatable as a seeded one.
constexpr std::uint32_t kDefaultSeed = 5489u;

std::mt19937& generator() {
    static std::mt19937 engine(kDefaultSeed);
    return engine;
}

}  // namespace

std::string deviceLanguage() {
    if (!languageOverride().empty()) return languageOverride();
    std::string code = "en";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        const char* language = locales[0].language;
        if (language && std::isalpha(static_cast<unsigned char>(language[0])) &&
            std::isalpha(static_cast<unsigned char>(language[1]))) {
            code = {static_cast<char>(std::tolower(static_cast<unsigned char>(language[0]))),
                    static_cast<char>(std::tolower(static_cast<unsigned char>(language[1])))};
        }
        SDL_free(locales);
    }
    return code;
}

void setDeviceLanguage(const std::string& code) {
    std::string lower;
    for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    languageOverride() = lower.substr(0, 2);
}

std::uint32_t Random::next() {
    return static_cast<std::uint32_t>(generator()());
}

void Random::seed(std::uint64_t value) {
    // Both halves count, so seeds that differ only above 32 bits still differ.
    std::seed_seq sequence{static_cast<std::uint32_t>(value),
                           static_cast<std::uint32_t>(value >> 32)};
    generator().seed(sequence);
}

}  // namespace eng
