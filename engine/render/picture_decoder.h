#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "engine/math/geometry.h"

struct SDL_Surface;

namespace eng {

/// The widest and tallest picture the game decodes, in pixels: a side every phone GPU we
/// aim at can upload, and at most 64 MB of pixels. Larger could never be shown.
inline constexpr int kMaxPictureSidePixels = 4096;
/// The largest picture file read, in bytes: a 4096 x 4096 PNG stays well below it.
inline constexpr std::size_t kMaxPictureFileBytes = 64u << 20;

/// Lowers the side limit to what a renderer can upload (SDL_RendererInfo's max texture
/// size; 0 means no limit of its own). The limit only ever shrinks.
void limitPictureSides(int maxTextureWidth, int maxTextureHeight);
/// The side limit in force: kMaxPictureSidePixels or a renderer's smaller one.
int maxPictureSide();

/// Keeps SDL's description of the RGBA pixel format, which every decoded picture has, for
/// the life of the process, made on the calling thread (the game's, before any decoding
/// thread starts). SDL shares one description among all surfaces of a format and frees it
/// with the last of them, so decoding threads would otherwise make it anew, now on one
/// thread and now on another, under a lock of SDL's own that the thread sanitizer cannot see.
void keepDecodedPixelFormat();

/// A picture's size as its file's header states it.
struct PictureHeader {
    const char* format;
    long long width;
    long long height;
};

/// Reads the size from the header of a PNG, JPEG, BMP or GIF file, before any decoding;
/// nullopt when the bytes are none of those or the header is cut short.
std::optional<PictureHeader> readPictureHeader(std::span<const unsigned char> bytes);

/// Checks picture bytes as decodePicture does before decoding (a header of a known kind, a
/// size within maxPictureSide(), a PNG's chunks within the file): the header, or nullopt
/// with the reason in SDL_GetError().
std::optional<PictureHeader> checkPicture(std::span<const unsigned char> bytes);

/// A PNG whose palette holds one colour shows that colour everywhere, whatever its pixels
/// say: the colour (its alpha from the transparency chunk, if any), read from the chunks
/// without decoding a pixel; nullopt for any other picture. The asset pack stores pictures
/// of one colour so.
std::optional<Color4B> oneColourPalette(std::span<const unsigned char> bytes);

/// Decodes picture bytes. The header's size is checked first, so a file that claims more
/// than maxPictureSide() on a side costs nothing; null with the reason in SDL_GetError().
SDL_Surface* decodePicture(std::span<const unsigned char> bytes);

}  // namespace eng
