// The PNG writer: the bytes it writes for a picture stay the same however its rows are handed
// over, and the same as the writer has always written (the saved photo is compared by hosts
// and by the page's test with earlier ones).

#include "engine/render/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 97;  // odd, so no row is a round number of bytes
constexpr int kHeight = 61;
constexpr std::size_t kPitch = kWidth * 4 + 12;  // rows further apart than their pixels

// Shades, a flat band, soft and clear pixels: something of everything a photo holds.
std::vector<unsigned char> picture() {
    std::vector<unsigned char> pixels(kPitch * kHeight, 0xEE);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = &pixels[std::size_t(y) * kPitch + std::size_t(x) * 4];
            const bool flat = y >= 20 && y < 30;
            p[0] = static_cast<unsigned char>(flat ? 200 : x * 3 + y);
            p[1] = static_cast<unsigned char>(flat ? 120 : (x * y) >> 2);
            p[2] = static_cast<unsigned char>(flat ? 40 : 255 - x);
            p[3] = static_cast<unsigned char>(x < 10 ? 0 : x < 40 ? (x * 7 + y) & 0xFF : 255);
        }
    }
    return pixels;
}

std::uint32_t crcOf(const std::vector<unsigned char>& bytes) {
    return std::uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
}

struct Setting {
    eng::PngRowFilter filter;
    int level;
    // What the writer wrote for picture() when the photo's save was first measured; a
    // change here changes every saved photo.
    std::size_t size;
    std::uint32_t crc;
};
constexpr Setting kSettings[] = {
    {eng::PngRowFilter::None, 1, 18938, 0x3151330b},
    {eng::PngRowFilter::Sub, 1, 1527, 0xfa94c684},
    {eng::PngRowFilter::None, 9, 18699, 0xbe9bde1c},
};

TEST(PngEncoderTest, WritesTheSameBytesAsEver) {
    const std::vector<unsigned char> pixels = picture();
    for (const Setting& s : kSettings) {
        SCOPED_TRACE("filter " + std::to_string(int(s.filter)) + ", level " +
                     std::to_string(s.level));
        const auto png =
            eng::encodeRgbaPng(pixels.data(), kWidth, kHeight, kPitch, s.filter, s.level);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(png.size(), s.size);
        EXPECT_EQ(crcOf(png), s.crc);
    }
}

}  // namespace
