#include "engine/platform/device.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <random>

#include "engine/platform/log.h"

namespace eng {
namespace {

std::string& languageOverride() {
    static std::string code;
    return code;
}

// A fixed default seed, so an unseeded run is as repeatable as a seeded one.
constexpr std::uint32_t kDefaultSeed = 5489u;

// Mixed into the particles' seed, so their stream differs from the game's.
constexpr std::uint32_t kParticleStream = 0x70617274u;

std::mt19937& generator() {
    static std::mt19937 engine(kDefaultSeed);
    return engine;
}

std::mt19937& particleGenerator() {
    static std::mt19937 engine(kDefaultSeed ^ kParticleStream);
    return engine;
}

}  // namespace

std::string deviceLanguage() {
    if (!languageOverride().empty()) return languageOverride();
    // The environment in the order the C library reads it for messages: the first variable
    // that is set decides, even when it names no language we know.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string code = languageOfLocale(value);
        return code.empty() ? "en" : code;
    }
    // No locale in the environment (a phone): ask the platform.
    std::string code = "en";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) {
            const std::string found = languageOfLocale(locales[0].language);
            if (!found.empty()) code = found;
        }
        SDL_free(locales);
    }
    return code;
}

std::string languageOfLocale(const std::string& locale) {
    // language[_territory][.codeset][@modifier]
    const std::string language = locale.substr(0, locale.find_first_of("_-.@"));
    if (language == "C" || language == "POSIX") return "en";
    if (language.size() < 2 || language.size() > 3) return {};
    std::string lower;
    for (char c : language) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

void setDeviceLanguage(const std::string& code) {
    languageOverride() = languageOfLocale(code);
    if (!code.empty() && languageOverride().empty()) {
        logWarning("language '%s' is no language code; the device's language stays", code.c_str());
    }
}

std::uint32_t Random::next() {
    return static_cast<std::uint32_t>(generator()());
}

void Random::seed(std::uint64_t value) {
    // Both halves count, so seeds that differ only above 32 bits still differ.
    const auto low = static_cast<std::uint32_t>(value);
    const auto high = static_cast<std::uint32_t>(value >> 32);
    std::seed_seq sequence{low, high};
    generator().seed(sequence);
    std::seed_seq particles{low, high, kParticleStream};
    particleGenerator().seed(particles);
}

std::uint32_t ParticleRandom::next() {
    return static_cast<std::uint32_t>(particleGenerator()());
}

}  // namespace eng
