#include "engine/audio/sound_file.h"

#include <SDL.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstring>

namespace eng {
namespace {

constexpr int kMaxChannels = 8;
constexpr double kLowestRate = 4000;  // lower, the mixer's conversion multiplies the data
constexpr double kHighestRate = 384000;

// The chunked sound containers: RIFF "WAVE" (little endian), and IFF "AIFF" (big endian).
// SDL also reads a WAV whose RIFF header is missing, from its "WAVE" on.
struct Container {
    const char* magic;
    // RIFF lists its one form twice so that both comparisons in soundFileProblem have four bytes
    // to read.
    const char* forms[2];  ///< the form at offset 8 (null: none)
    // Twelve skips the magic, the size and the form, four bytes each; a bare "WAVE" has only the
    // magic to skip.
    Sint64 firstChunk;
    bool bigEndian;
    const char* formatChunk;
    const char* dataChunk;
};
constexpr Container kContainers[] = {
    {"RIFF", {"WAVE", "WAVE"}, 12, false, "fmt ", "data"},
    {"WAVE", {nullptr, nullptr}, 4, false, "fmt ", "data"},
    {"FORM", {"AIFF", "AIFC"}, 12, true, "COMM", "SSND"},
};

std::uint32_t number(const unsigned char* b, int count, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // Takes the most significant byte first. Little-endian 44 AC 00 00 is read from its last
        // byte back, giving 0xAC44, or 44100.
        value = value << 8 | b[bigEndian ? i : count - 1 - i];
    }
    return value;
}

// AIFF writes its rate as an 80-bit extended float.
double extendedFloat(const unsigned char* b) {
    const int exponent = int(number(b, 2, true) & 0x7FFF);
    std::uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | b[i];
    // The mantissa carries its integer bit at the top, hence the further 63. For 44100 the
    // exponent is 16398 and the mantissa is 0xAC44 shifted left by 48, so scaling by 2 to the
    // power -48 gives 44100 back.
    return std::ldexp(double(mantissa), exponent - 16383 - 63);
}

struct Format {
    int channels = 0;
    double rate = 0;
    int bits = 0;
    // readFormat takes no block size from an AIFF file, so this 1 lets it pass formatProblem.
    int blockAlign = 1;
};

Format readFormat(const unsigned char* chunk, bool aiff) {
    Format f;
    if (aiff) {
        f.channels = int(number(chunk, 2, true));
        f.bits = int(number(chunk + 6, 2, true));
        f.rate = extendedFloat(chunk + 8);
    } else {
        f.channels = int(number(chunk + 2, 2, false));
        f.rate = number(chunk + 4, 4, false);
        f.blockAlign = int(number(chunk + 12, 2, false));
        f.bits = int(number(chunk + 14, 2, false));
    }
    return f;
}

std::optional<std::string> formatProblem(const Format& f) {
    if (f.channels < 1 || f.channels > kMaxChannels) {
        return "it states " + std::to_string(f.channels) + " channels (1 to " +
               std::to_string(kMaxChannels) + " play)";
    }
    if (!(f.rate >= kLowestRate && f.rate <= kHighestRate)) {
        char line[96];
        std::snprintf(line, sizeof line, "it states a rate of %g Hz (%g to %g play)", f.rate,
                      kLowestRate, kHighestRate);
        return std::string(line);
    }
    if (f.bits < 1 || f.bits > 64 || f.blockAlign < 1) {
        return "it states " + std::to_string(f.bits) + "-bit samples in blocks of " +
               std::to_string(f.blockAlign) + " bytes";
    }
    return std::nullopt;
}

std::optional<std::string> chunkedProblem(SDL_RWops* stream, Sint64 size, const Container& c) {
    bool haveFormat = false;
    bool haveData = false;
    Format format;
    Sint64 dataBytes = 0;
    const bool aiff = c.bigEndian;
    const std::size_t formatBytes = aiff ? 18 : 16;
    Sint64 at = c.firstChunk;
    while (at + 8 <= size && !(haveFormat && haveData)) {
        std::array<unsigned char, 8> head{};
        if (SDL_RWseek(stream, at, RW_SEEK_SET) < 0 || SDL_RWread(stream, head.data(), 8, 1) != 1) {
            return std::string("its chunks cannot be read");
        }
        const std::string id(reinterpret_cast<const char*>(head.data()), 4);
        const Sint64 length = number(head.data() + 4, 4, c.bigEndian);
        const Sint64 room = size - at - 8;
        if (length > room) {
            return "its \"" + id + "\" chunk claims " + std::to_string(length) +
                   " bytes but the file holds " + std::to_string(room) + " after it";
        }
        if (id == c.formatChunk) {
            if (std::size_t(length) < formatBytes) {
                return "its \"" + id + "\" chunk is " + std::to_string(length) + " bytes long";
            }
            std::array<unsigned char, 18> chunk{};
            if (SDL_RWread(stream, chunk.data(), formatBytes, 1) != 1) {
                return std::string("its format cannot be read");
            }
            format = readFormat(chunk.data(), aiff);
            if (auto problem = formatProblem(format)) return problem;
            haveFormat = true;
        } else if (id == c.dataChunk) {
            haveData = true;
            dataBytes = length;
        }
        at += 8 + length + (length & 1);  // chunks start on even offsets
    }
    if (!haveFormat) return "it has no \"" + std::string(c.formatChunk) + "\" chunk";
    if (!haveData) return "it has no \"" + std::string(c.dataChunk) + "\" chunk";
    // A sound too short for one sample of each channel: the mixer would load it and then
    // refuse to play it, saying so at every play. An AIFF's sound chunk starts with 8 bytes
    // of its own (an offset and a block size).
    const Sint64 frameBytes =
        aiff ? Sint64(format.channels) * ((format.bits + 7) / 8) : format.blockAlign;
    if (dataBytes - (aiff ? 8 : 0) < frameBytes) {
        return "its \"" + std::string(c.dataChunk) + "\" chunk holds no sound";
    }
    return std::nullopt;
}

}  // namespace

SDL_RWops* openSoundFile(const std::string& path, std::string& why) {
    // The C library opens a folder for reading like a file; its size then reads as the
    // largest offset there is, and its first bytes cannot be read.
    struct stat info {};
    // A path that stat cannot find falls through, so that SDL gives the reason.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        why = "it is a folder, not a file";
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (!stream) why = SDL_GetError();
    return stream;
}

std::optional<std::string> soundFileProblem(SDL_RWops* stream, std::int64_t maxBytes) {
    if (!stream) return std::string("no file");
    const Sint64 size = SDL_RWsize(stream);
    // Nothing has been read yet, so returning here leaves the stream where it was.
    if (size > maxBytes) {
        return "it is " + std::to_string(size) + " bytes long; at most " +
               std::to_string(maxBytes) + " are decoded";
    }
    std::array<unsigned char, 12> head{};
    // A file shorter than a header still gets its first bytes looked at.
    const bool read = SDL_RWread(stream, head.data(), 1, head.size()) >= 4;
    std::optional<std::string> problem;
    for (const Container& c : kContainers) {
        if (!read || std::memcmp(head.data(), c.magic, 4) != 0) continue;
        const char* form = reinterpret_cast<const char*>(head.data() + 8);
        if (c.forms[0] && std::memcmp(form, c.forms[0], 4) != 0 &&
            std::memcmp(form, c.forms[1], 4) != 0) {
            continue;
        }
        // A negative size means SDL cannot tell the length, and without it no chunk can be
        // measured against the file.
        problem = size < 0 ? std::optional<std::string>("its length cannot be known")
                           : chunkedProblem(stream, size, c);
    }
    // The header read and the chunk walk moved the stream, and the decoder has to start from the
    // first byte.
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    return problem;
}

}  // namespace eng
