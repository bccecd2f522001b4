#include "engine/render/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

namespace eng {
namespace {

// Lowered on the game thread whenever a renderer is made (the photo's canvas too) while the
// decoding threads read it.
std::atomic<int>& sideLimit() {
    static std::atomic<int> limit{kMaxPictureSidePixels};
    return limit;
}

std::uint32_t bigEndian(std::span<const unsigned char> b, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | b[at + std::size_t(i)];
    return value;
}

std::uint32_t littleEndian(std::span<const unsigned char> b, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | b[at + std::size_t(i)];
    return value;
}

bool startsWith(std::span<const unsigned char> b, const char* magic, std::size_t length) {
    return b.size() >= length && std::memcmp(b.data(), magic, length) == 0;
}

std::optional<PictureHeader> pngHeader(std::span<const unsigned char> b) {
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    if (!startsWith(b, "\x89PNG\r\n\x1a\n", 8) || b.size() < 24) return std::nullopt;
    if (std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    return PictureHeader{"PNG", bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
}

// The chunks of a PNG must each fit in the file, up to its end chunk: the decoder's reader
// does not stop at the end of the bytes, and a chunk that claims gigabytes would have it
// inflate nothing for a long while.
const char* pngDamage(std::span<const unsigned char> b) {
    std::size_t at = 8;
    while (at + 12 <= b.size()) {
        const std::size_t length = bigEndian(b, at, 4);
        if (length > b.size() - at - 12) return "a PNG chunk runs past the end of the file";
        if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) return nullptr;
        at += 12 + length;
    }
    return "the PNG is cut short before its end chunk";
}

bool isFrameMarker(unsigned char marker) {
    // SOF0..SOF15; C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding) are not.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureHeader> jpegHeader(std::span<const unsigned char> b) {
    if (!startsWith(b, "\xFF\xD8", 2)) return std::nullopt;
    // The segments up to the first frame header, which holds the size.
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const unsigned char marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length of their own
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before a size
        const std::size_t length = bigEndian(b, at + 2, 2);
        if (isFrameMarker(marker)) {
            if (length < 7 || at + 9 > b.size()) return std::nullopt;
            return PictureHeader{"JPEG", bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
        }
        if (length < 2) return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<PictureHeader> bmpHeader(std::span<const unsigned char> b) {
    if (!startsWith(b, "BM", 2) || b.size() < 26) return std::nullopt;
    if (littleEndian(b, 14, 4) == 12) {  // the old OS/2 header: 16-bit sides
        return PictureHeader{"BMP", littleEndian(b, 18, 2), littleEndian(b, 20, 2)};
    }
    // Signed: a negative height stores the rows top down.
    const auto width = std::int32_t(littleEndian(b, 18, 4));
    const auto height = static_cast<long long>(std::int32_t(littleEndian(b, 22, 4)));
    return PictureHeader{"BMP", width, height < 0 ? -height : height};
}

// Each format is decoded by its own decoder: SDL_image's generic loader would try others on
// content that is no picture of the format whose header was checked.
struct Format {
    std::optional<PictureHeader> (*read)(std::span<const unsigned char>);
    SDL_Surface* (*decode)(SDL_RWops*);
    const char* (*damage)(std::span<const unsigned char>);  ///< what is wrong, or null
};
constexpr Format kFormats[] = {{pngHeader, IMG_LoadPNG_RW, pngDamage},
                               {jpegHeader, IMG_LoadJPG_RW, nullptr},
                               {bmpHeader, IMG_LoadBMP_RW, nullptr}};

}  // namespace

void limitPictureSides(int maxTextureWidth, int maxTextureHeight) {
    for (const int side : {maxTextureWidth, maxTextureHeight}) {
        if (side <= 0) continue;
        // Only ever lowered: a limit another renderer set in the meantime stays if smaller.
        int limit = sideLimit().load(std::memory_order_relaxed);
        while (side < limit &&
               !sideLimit().compare_exchange_weak(limit, side, std::memory_order_relaxed)) {
        }
    }
}

void keepDecodedPixelFormat() {
    // Never freed: the one reference that keeps it.
    static const SDL_PixelFormat* const kept = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
    (void)kept;
}

int maxPictureSide() {
    return sideLimit().load(std::memory_order_relaxed);
}

std::optional<PictureHeader> readPictureHeader(std::span<const unsigned char> bytes) {
    for (const Format& format : kFormats) {
        if (auto header = format.read(bytes)) return header;
    }
    return std::nullopt;
}

namespace {

const Format* formatOf(std::span<const unsigned char> bytes, std::optional<PictureHeader>& header) {
    for (const Format& candidate : kFormats) {
        if ((header = candidate.read(bytes))) return &candidate;
    }
    return nullptr;
}

}  // namespace

std::optional<PictureHeader> checkPicture(std::span<const unsigned char> bytes) {
    std::optional<PictureHeader> header;
    const Format* format = formatOf(bytes, header);
    if (!header) {
        SDL_SetError("not a PNG, JPEG or BMP picture, or its header is cut short");
        return std::nullopt;
    }
    const int limit = maxPictureSide();
    if (header->width <= 0 || header->height <= 0 || header->width > limit ||
        header->height > limit) {
        SDL_SetError("its %s header says %lld x %lld pixels; at most %d x %d can be shown",
                     header->format, header->width, header->height, limit, limit);
        return std::nullopt;
    }
    if (const char* damage = format->damage ? format->damage(bytes) : nullptr) {
        SDL_SetError("%s", damage);
        return std::nullopt;
    }
    if (bytes.size() > std::size_t(INT_MAX)) {
        SDL_SetError("the file is larger than a picture can be");
        return std::nullopt;
    }
    return header;
}

std::optional<Color4B> oneColourPalette(std::span<const unsigned char> b) {
    // IHDR with colour type 3 (a palette), then PLTE with one entry, then perhaps tRNS.
    if (!pngHeader(b) || b.size() < 33 || b[25] != 3) return std::nullopt;
    std::size_t at = 33;  // after the IHDR chunk
    std::optional<Color4B> colour;
    while (at + 12 <= b.size()) {
        const std::size_t length = bigEndian(b, at, 4);
        if (length > b.size() - at - 12) return std::nullopt;
        const unsigned char* type = b.data() + at + 4;
        const std::size_t data = at + 8;
        if (std::memcmp(type, "PLTE", 4) == 0) {
            if (length != 3) return std::nullopt;
            colour = Color4B{b[data], b[data + 1], b[data + 2], 255};
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            if (!colour || length < 1) return std::nullopt;
            colour->a = b[data];
        } else if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
            return colour;
        }
        at += 12 + length;
    }
    return std::nullopt;
}

SDL_Surface* decodePicture(std::span<const unsigned char> bytes) {
    std::optional<PictureHeader> header;
    const Format* format = formatOf(bytes, header);
    if (!checkPicture(bytes)) return nullptr;
    const int limit = maxPictureSide();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* surface = stream ? format->decode(stream) : nullptr;
    if (stream) SDL_RWclose(stream);
    if (surface && (surface->w > limit || surface->h > limit)) {
        SDL_SetError("it decodes to %d x %d pixels; at most %d x %d can be shown", surface->w,
                     surface->h, limit, limit);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

}  // namespace eng
