#pragma once

#include <cstddef>
#include <memory>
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

/// Writes 8-bit RGBA rows as PNG bytes one row at a time, top row first, so that the work can
/// be spread over frames or done on any thread. It writes the very bytes encodeRgbaPng writes
/// for the same rows. Needs only zlib.
class RgbaPngWriter {
public:
    RgbaPngWriter(int width, int height, PngRowFilter filter, int compressionLevel);
    ~RgbaPngWriter();
    RgbaPngWriter(const RgbaPngWriter&) = delete;
    RgbaPngWriter& operator=(const RgbaPngWriter&) = delete;

    /// Compresses the next row (width × 4 bytes). False when the size is not a picture, every
    /// row is in already, or zlib failed; the writer then gives no PNG.
    bool addRow(const unsigned char* row);
    int rowsAdded() const { return m_rows; }
    /// The PNG, once every row is in; empty when a row was refused or none came.
    std::vector<unsigned char> finish();

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    std::vector<unsigned char> m_row;
    int m_width = 0;
    int m_height = 0;
    int m_rows = 0;
    PngRowFilter m_filter = PngRowFilter::None;
    bool m_failed = false;
};

/// Encodes a picture of one colour (straight RGBA) as the smallest PNG: a palette of that one
/// colour (and its alpha), one bit a pixel. Decoders read it as any PNG; ours reads the colour
/// from the palette and never inflates the pixels. Empty when the size is not a picture.
std::vector<unsigned char> encodeOneColourPng(const unsigned char (&rgba)[4], int width,
                                              int height);

}  // namespace eng
