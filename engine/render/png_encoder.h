#pragma once

#include <cstddef>
#include <vector>

namespace eng {

/// How each row is filtered before compression: None costs nothing, Sub (each byte less the
/// same channel of the pixel before) shrinks flat areas further.
enum class PngRowFilter { None = 0, Sub = 1 };

/// Encodes 8-bit RGBA pixels (rows `pitch` bytes apart, top row first) as PNG bytes, with
/// zlib's `compressionLevel` (1 fastest … 9 smallest). Empty when the size is not a picture
/// or zlib fails. Needs only zlib, so the asset generator shares it.
std::vector<unsigned char> encodeRgbaPng(const unsigned char* pixels, int width, int height,
                                         std::size_t pitch, PngRowFilter filter,
                                         int compressionLevel);

/// Encodes a picture of one colour (straight RGBA) as the smallest PNG: a palette of that one
/// colour (and its alpha), one bit a pixel. Decoders read it as any PNG; ours reads the colour
/// from the palette and never inflates the pixels. Empty when the size is not a picture.
std::vector<unsigned char> encodeOneColourPng(const unsigned char (&rgba)[4], int width,
                                              int height);

}  // namespace eng
