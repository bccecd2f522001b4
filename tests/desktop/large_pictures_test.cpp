// A pack whose largest pictures are 2048 x 2048, each within the limits the game reads
// pictures to: decoding ahead stays within the texture budget, so a monkey's memory stays that
// of the game with its own pack, plus the budget and what one screen shows of the large ones.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/picture_decoder.h"
#include "runner_process.h"

namespace {

constexpr int kSide = 2048;
constexpr long kPictureKiB = long(kSide) * kSide * 4 / 1024;
/// The pack's pictures of at least this many pixels become large: its six backgrounds, the
/// two characters, the phone frame and the dimming overlay.
constexpr long long kLargeFromPixels = 700000;
/// The most of them one screen shows: the photo view, with its four backgrounds, the phone
/// frame and the dimming overlay of its popup.
constexpr int kLargestScreenShows = 6;

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void chunk(std::vector<unsigned char>& png, const char* type,
           const std::vector<unsigned char>& data) {
    put32(png, std::uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, std::uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

/// A kSide x kSide PNG in two colours, stripes of 16 pixels: a few kilobytes on the disk and
/// 16 MiB once decoded (a picture of one colour would be held as one pixel).
std::vector<unsigned char> largePicture() {
    std::vector<unsigned char> rows;
    for (int y = 0; y < kSide; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < kSide / 8; ++x) rows.push_back((x / 2) % 2 ? 0x00 : 0xFF);
    }
    std::vector<unsigned char> packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 9);
    packed.resize(packedSize);

    std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    put32(header, kSide);
    put32(header, kSide);
    header.insert(header.end(), {1, 3, 0, 0, 0});  // one bit a pixel, from a palette
    chunk(png, "IHDR", header);
    chunk(png, "PLTE", {200, 80, 120, 40, 160, 220});
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

/// Makes the large pictures in the pack at `dir`; returns how many.
int enlargePictures(const fs::path& dir) {
    const std::vector<unsigned char> large = largePicture();
    int made = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> start(64);
        in.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
        start.resize(std::size_t(in.gcount()));
        in.close();
        const auto header = eng::readPictureHeader(start);
        if (!header || header->width * header->height < kLargeFromPixels) continue;
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(large.data()), std::streamsize(large.size()));
        ++made;
    }
    return made;
}

TEST_F(RunnerTest, AMonkeyOnAPackOfLargePicturesHoldsTheBudgetAndOneScreensPicturesMore) {
    static_assert(kSide <= eng::kMaxPictureSidePixels, "within the limits the game reads");
    fs::copy(MIRAVELLE_TEST_ASSETS, path("large"), fs::copy_options::recursive);
    ASSERT_EQ(enlargePictures(path("large")), 10);

    long peakKiB[2] = {};
    std::string output[2];
    for (const int large : {0, 1}) {
        fs::remove_all(path("data"));
        fs::remove(path("log"));
        // Drawn now and then, as the GPU copies are let go of at a drawn frame; the
        // sanitizer's quarantine would hold every freed picture alike.
        const RunnerRun run = runRunner(
            {"--headless", "--assets", large ? path("large") : std::string(MIRAVELLE_TEST_ASSETS),
             "--data-dir", path("data"), "--log", path("log"), "--monkey", "800", "--seed", "4",
             "--draw-every", "30"},
            without({{"ASAN_OPTIONS", "quarantine_size_mb=0"}}));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(count(run.output, "monkey: every invariant held after each event"), 1)
            << run.output;
        peakKiB[large] = run.peakKilobytes;
        output[large] = run.output;
    }
    const std::string summary = lineStarting(output[1], "monkey: 800 events run, ");
    int changes = 0;
    ASSERT_EQ(std::sscanf(summary.c_str(), "monkey: 800 events run, %*f s of game time, %d scene",
                          &changes),
              1)
        << output[1];
    for (const char* screen : {"spa_screen_playarea", "Makeup_screen_playarea", "Dressup_playarea",
                               "photo_view_playarea"}) {
        EXPECT_EQ(count(summary, screen), 1) << screen << " visited: " << summary;
    }
    // What did not fit was decoded when it was shown, said once a screen at most.
    const int said = count(readText(path("log")), "have reached their budget");
    EXPECT_GE(said, 1);
    EXPECT_LE(said, changes + 1);

    const long budgetKiB = long(eng::Engine::kDefaultTextureBudget / 1024);
    const long allowedKiB = budgetKiB + kLargestScreenShows * kPictureKiB;
    EXPECT_LE(peakKiB[1] - peakKiB[0], allowedKiB)
        << "peak with its own pack " << peakKiB[0] / 1024 << " MiB, with large pictures "
        << peakKiB[1] / 1024 << " MiB";
}

}  // namespace
