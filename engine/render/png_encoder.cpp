/*
 * Builds complete PNG files in memory, compressing with zlib and wrapping the results in chunks
 * through shared helpers. A picture of one colour becomes a palette image deflated in one call.
 * RGBA pixels are instead streamed row by row into one buffer sized up front, and the chunks are
 * put around it at the end. The row writer needs exactly as many rows as its height before it
 * finishes, and a failure sticks: from then on it yields only an empty result.
 */
#include "engine/render/png_encoder.h"

#include <zlib.h>

#include <cstdint>

namespace eng {

namespace {

// Most significant byte first, as PNG stores its integers: 258 becomes 00 00 01 02.
void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// The length counts the data alone, while the CRC covers type and data, so `start` is taken after
// the length is written. `type` must have at least four characters; `data` may be null when `size`
// is 0.
void putChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data,
              std::size_t size) {
    put32(out, std::uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    put32(out, std::uint32_t(crc32(0, out.data() + start, uInt(size + 4))));
}

std::vector<unsigned char> deflated(const std::vector<unsigned char>& raw, int level) {
    // `size` goes in as the room available, zlib's worst case, and comes back as the bytes
    // written, hence the trim below.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, raw.data(), uLong(raw.size()), level) != Z_OK) return {};
    packed.resize(size);
    return packed;
}

}  // namespace

std::vector<unsigned char> encodeOneColourPng(const unsigned char (&rgba)[4], int width,
                                              int height) {
    if (width <= 0 || height <= 0) return {};
    // Each row: its filter byte (none), then one bit a pixel, all 0: the palette's only colour.
    const std::size_t rowBytes = 1 + (std::size_t(width) + 7) / 8;
    // A width of 9 needs 1 + 2 = 3 bytes a row, so two rows are six zero bytes.
    const std::vector<unsigned char> packed =
        deflated(std::vector<unsigned char>(rowBytes * std::size_t(height), 0), 9);
    if (packed.empty()) return {};
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    header.insert(header.end(), {1, 3, 0, 0, 0});  // 1 bit a pixel, a palette, no interlace
    putChunk(out, "IHDR", header.data(), header.size());
    putChunk(out, "PLTE", rgba, 3);
    // Alpha has to stand between PLTE and IDAT; without this chunk the colour reads as opaque.
    if (rgba[3] != 255) putChunk(out, "tRNS", rgba + 3, 1);
    putChunk(out, "IDAT", packed.data(), packed.size());
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

struct RgbaPngWriter::Stream {
    // Keeps a raw pointer into `packed`, which therefore must not be resized once rows are being
    // added.
    z_stream zlib{};
    std::vector<unsigned char> packed;
};

RgbaPngWriter::RgbaPngWriter(int width, int height, PngRowFilter filter, int compressionLevel)
    : m_width(width), m_height(height), m_filter(filter) {
    if (width <= 0 || height <= 0) {
        m_failed = true;
        return;
    }
    auto stream = std::make_unique<Stream>();
    // `m_stream` is still null here, so the destructor won't end a stream that never began.
    if (deflateInit(&stream->zlib, compressionLevel) != Z_OK) {
        m_failed = true;
        return;
    }
    const std::size_t rowBytes = std::size_t(width) * 4;
    stream->packed.resize(deflateBound(&stream->zlib, uLong((rowBytes + 1) * height)));
    stream->zlib.next_out = stream->packed.data();
    stream->zlib.avail_out = uInt(stream->packed.size());
    m_stream = std::move(stream);
    // Rows go to zlib one at a time, each after its filter byte: no filtered copy of the
    // whole picture is ever held.
    m_row.resize(rowBytes + 1);
    // The enum's values are PNG's own filter numbers. Set once, as addRow overwrites only the
    // bytes after it.
    m_row[0] = static_cast<unsigned char>(filter);
}

RgbaPngWriter::~RgbaPngWriter() {
    if (m_stream) deflateEnd(&m_stream->zlib);
}

bool RgbaPngWriter::addRow(const unsigned char* source) {
    // Testing `m_failed` first also keeps a null `m_stream` from being reached. One row too many
    // spoils the whole picture.
    if (m_failed || !source || m_rows >= m_height) {
        m_failed = true;
        return false;
    }
    const std::size_t rowBytes = m_row.size() - 1;
    for (std::size_t i = 0; i < rowBytes; ++i) {
        // The first pixel has no left neighbour and subtracts 0. Differences wrap modulo 256: 10
        // after 250 is stored as 16.
        const unsigned char before = m_filter == PngRowFilter::Sub && i >= 4 ? source[i - 4] : 0;
        m_row[i + 1] = static_cast<unsigned char>(source[i] - before);
    }
    z_stream& zlib = m_stream->zlib;
    zlib.next_in = m_row.data();
    zlib.avail_in = uInt(m_row.size());
    ++m_rows;
    // The last row also closes the zlib stream. Input left over counts as failure, because `m_row`
    // is reused for the next row.
    m_failed = deflate(&zlib, m_rows == m_height ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR ||
               zlib.avail_in != 0;
    return !m_failed;
}

std::vector<unsigned char> RgbaPngWriter::finish() {
    if (m_failed || m_rows != m_height) return {};
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    put32(header, std::uint32_t(m_width));
    put32(header, std::uint32_t(m_height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, no interlace
    putChunk(out, "IHDR", header.data(), header.size());
    // `packed` keeps its worst-case size; only the first `total_out` bytes are compressed data.
    putChunk(out, "IDAT", m_stream->packed.data(), m_stream->zlib.total_out);
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

std::vector<unsigned char> encodeRgbaPng(const unsigned char* pixels, int width, int height,
                                         std::size_t pitch, PngRowFilter filter,
                                         int compressionLevel) {
    if (!pixels) return {};
    RgbaPngWriter writer(width, height, filter, compressionLevel);
    for (int y = 0; y < height; ++y) {
        if (!writer.addRow(pixels + std::size_t(y) * pitch)) return {};
    }
    return writer.finish();
}

}  // namespace eng
