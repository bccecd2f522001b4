// Decoding ahead: each picture asked for is decoded once, the game waits only for the one it
// needs now, and without threads the decoding comes a slice at a time between frames, or from
// a decoder elsewhere (a browser's worker) whose answers come later.

#include "engine/render/picture_loader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/files.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/png_encoder.h"
#include "support/decoder_elsewhere.h"

namespace {

namespace fs = std::filesystem;

class PictureLoaderTest : public ::testing::Test {
protected:
    PictureLoaderTest() {
        // As the engine does before its texture cache starts decoding threads.
        eng::keepDecodedPixelFormat();
        m_dir = fs::temp_directory_path() / ("miravelle-loader-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        for (const char* name : {"a.png", "b.png", "c.png"}) write(name, 64, 48);
    }
    ~PictureLoaderTest() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    /// A picture shaded across, `w` x `h`.
    void write(const std::string& name, int w, int h) {
        std::vector<unsigned char> pixels(std::size_t(w) * std::size_t(h) * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i);
        const auto png =
            eng::encodeRgbaPng(pixels.data(), w, h, std::size_t(w) * 4, eng::PngRowFilter::None, 1);
        SDL_RWops* file = SDL_RWFromFile(path(name).c_str(), "wb");
        SDL_RWwrite(file, png.data(), 1, png.size());
        SDL_RWclose(file);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    void request(eng::PictureLoader& loader, const std::string& name, bool urgent = false) {
        loader.request(name, path(name), urgent);
    }
    /// Has `loader` decode by `worker`, asks it for a, b and c, and lets it hand them out.
    void askForThreeElsewhere(eng::PictureLoader& loader, DecoderElsewhere& worker) {
        loader.setDecoderElsewhere(&worker);
        for (const char* name : {"a.png", "b.png", "c.png"}) request(loader, name);
        loader.pump(SIZE_MAX);
    }

    fs::path m_dir;
};

TEST_F(PictureLoaderTest, APictureWantedNowIsDecodedAloneAheadOfTheQueue) {
    // Zero threads makes the order predictable: here decoding happens inside take and pump, on the
    // calling thread.
    eng::PictureLoader loader(0);
    for (const char* name : {"a.png", "b.png", "c.png"}) request(loader, name);
    // The counter is shared by the whole program and keeps rising, so the tests look at
    // differences.
    const std::uint64_t before = eng::pictureFileDecodes();
    const eng::DecodedPicture b = loader.take("b.png", path("b.png"));
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(b.width, 64);
    EXPECT_EQ(eng::pictureFileDecodes() - before, 1u) << "b alone";
    EXPECT_EQ(loader.pending(), 2u);

    // A slice decodes the first queued; the next frame's, the next.
    loader.pump(1);
    EXPECT_EQ(eng::pictureFileDecodes() - before, 2u);
    std::string name;
    eng::DecodedPicture decoded;
    std::int64_t order = 0;
    ASSERT_TRUE(loader.takeFinished(name, decoded, order));
    EXPECT_EQ(name, "a.png");
    EXPECT_FALSE(loader.takeFinished(name, decoded, order)) << "c is still queued";
    // Asking again for what is queued or held decodes nothing more.
    request(loader, "c.png");
    EXPECT_EQ(loader.pending(), 1u);
}

TEST_F(PictureLoaderTest, UrgentPicturesAreDecodedAndTakenFirst) {
    eng::PictureLoader loader(0);
    for (const char* name : {"a.png", "b.png"}) request(loader, name);
    // The queue goes from a, b to c, a, b, and with the next request to b, c, a: the latest urgent
    // one stands first.
    request(loader, "c.png", true);
    request(loader, "b.png", true);  // already queued: moved up, before c
    std::vector<std::string> taken;
    std::string name;
    eng::DecodedPicture decoded;
    std::int64_t order = 0;
    while (loader.takeNext(name, decoded, order)) taken.push_back(name);
    EXPECT_EQ(taken, (std::vector<std::string>{"b.png", "c.png", "a.png"}));
}

// With threads the pictures come as they are decoded, each once, whichever the game takes
// first, while the game thread makes renderers; a loader cleared or destroyed mid-way drops
// the rest.
TEST_F(PictureLoaderTest, ThreadsDecodeEachPictureOnceWhateverIsTakenWhen) {
    for (int i = 0; i < 20; ++i) write("p" + std::to_string(i) + ".png", 128, 96);
    const std::uint64_t before = eng::pictureFileDecodes();
    eng::PictureLoader loader(2);
    for (int i = 0; i < 20; ++i) request(loader, "p" + std::to_string(i) + ".png");
    // Each renderer made (the photo's canvas among them) holds the side limit to what it can
    // upload, on the game thread, while the threads read the limit as they decode.
    for (int i = 0; i < 200; ++i) eng::limitPictureSides(eng::maxPictureSide(), 0);
    EXPECT_NE(loader.take("p13.png", path("p13.png")).pixels, nullptr);
    EXPECT_NE(loader.take("p0.png", path("p0.png")).pixels, nullptr);
    std::string name;
    eng::DecodedPicture decoded;
    std::int64_t order = 0;
    int rest = 0;
    while (loader.takeNext(name, decoded, order)) {
        EXPECT_NE(decoded.pixels, nullptr) << name;
        ++rest;
    }
    EXPECT_EQ(rest, 18);
    EXPECT_EQ(eng::pictureFileDecodes() - before, 20u);

    for (int i = 0; i < 20; ++i) request(loader, "p" + std::to_string(i) + ".png");
    loader.clear();
    EXPECT_EQ(loader.pending(), 0u);
    EXPECT_FALSE(loader.takeNext(name, decoded, order));
}

TEST_F(PictureLoaderTest, APictureOfOneColourIsHeldAsOnePixelAndItsPaletteFileIsNotDecoded) {
    const unsigned char dim[4] = {26, 10, 20, 184};
    const auto png = eng::encodeOneColourPng(dim, 904, 1205);
    // 904 x 1205 is 1,089,320 pixels, over 4 MB as plain RGBA, so the small size shows how little
    // a single colour needs.
    EXPECT_LT(png.size(), 512u);
    SDL_RWops* file = SDL_RWFromFile(path("dim.png").c_str(), "wb");
    SDL_RWwrite(file, png.data(), 1, png.size());
    SDL_RWclose(file);
    const eng::DecodedPicture decoded = eng::decodePictureFile(path("dim.png"));
    ASSERT_NE(decoded.pixels, nullptr);
    EXPECT_EQ(decoded.width, 904);
    EXPECT_EQ(decoded.height, 1205);
    // One RGBA pixel is held, while width and height still report the full picture.
    EXPECT_EQ(decoded.pixelBytes(), 4u);
    EXPECT_TRUE(decoded.facts.oneColour);
    EXPECT_EQ(decoded.facts.colour, (eng::Color4B{26, 10, 20, 184}));
    // Alpha 184 is below 255, so the picture is not opaque, yet as no pixel is fully transparent
    // the drawn area is the whole of it.
    EXPECT_FALSE(decoded.facts.opaque);
    EXPECT_EQ(decoded.facts.drawn, (eng::Rect{0, 0, 904, 1205}));

    // Any other decoder reads the same picture from it, every pixel of it.
    SDL_Surface* loaded = IMG_Load(path("dim.png").c_str());
    ASSERT_NE(loaded, nullptr);
    // The loaded surface may use another pixel format, such as a palette. RGBA32 puts the bytes in
    // the order red, green, blue, alpha on any machine, as the loop expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(rgba->w, 904);
    ASSERT_EQ(rgba->h, 1205);
    int others = 0;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch because a surface may pad them beyond 4 bytes per pixel.
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            if (row[4 * x] != 26 || row[4 * x + 1] != 10 || row[4 * x + 2] != 20 ||
                row[4 * x + 3] != 184) {
                // Mismatches are counted and checked once, so a wrong picture gives one failure
                // and not up to a million.
                ++others;
            }
        }
    }
    SDL_FreeSurface(rgba);
    EXPECT_EQ(others, 0);
}

/// The answers of a decoder elsewhere, to `loader`.
DecoderElsewhere::Answer to(eng::PictureLoader& loader) {
    return [&loader](std::uint64_t ticket, eng::DecodedPicture&& picture) {
        loader.decodedElsewhere(ticket, std::move(picture));
    };
}

std::vector<std::string> finishedNames(eng::PictureLoader& loader) {
    std::vector<std::string> names;
    std::string name;
    eng::DecodedPicture decoded;
    std::int64_t order = 0;
    while (loader.takeFinished(name, decoded, order)) {
        EXPECT_NE(decoded.pixels, nullptr) << name;
        names.push_back(name);
    }
    return names;
}

TEST_F(PictureLoaderTest, ADecoderElsewhereDecodesTheQueueAsFarAsItTakesAndItsAnswersAreTaken) {
    eng::PictureLoader loader(0);
    DecoderElsewhere worker(2);
    const std::uint64_t before = eng::pictureFileDecodes();
    askForThreeElsewhere(loader, worker);
    ASSERT_EQ(worker.handed.size(), 2u) << "no more than it takes at once";
    EXPECT_EQ(worker.handed.begin()->second, *eng::readFile(path("a.png")));
    EXPECT_EQ(worker.sideLimits, (std::vector<int>{eng::maxPictureSide(), eng::maxPictureSide()}));
    EXPECT_EQ(eng::pictureFileDecodes(), before) << "nothing is decoded on the game thread";
    EXPECT_TRUE(finishedNames(loader).empty()) << "nothing is finished before it answers";
    EXPECT_EQ(loader.heldBytes(), 2u * 64 * 48 * 4) << "what it decodes counts against the room";

    worker.answerOldest(to(loader));
    std::string name;
    eng::DecodedPicture a;
    std::int64_t order = 0;
    ASSERT_TRUE(loader.takeFinished(name, a, order));
    EXPECT_EQ(name, "a.png");
    // What the worker's message carries is what the game thread would have measured.
    const eng::DecodedPicture here = eng::decodePictureFile(path("a.png"));
    ASSERT_NE(a.pixels, nullptr);
    EXPECT_EQ(std::memcmp(a.pixels->pixels, here.pixels->pixels, 64 * 48 * 4), 0);
    EXPECT_EQ(a.facts.drawn, here.facts.drawn);
    EXPECT_EQ(a.facts.opaque, here.facts.opaque);
    EXPECT_EQ(a.facts.opaqueInterior, here.facts.opaqueInterior);
    EXPECT_EQ(a.facts.transparentHole, here.facts.transparentHole);
    EXPECT_EQ(a.facts.oneColour, here.facts.oneColour);
    EXPECT_EQ(a.facts.colour, here.facts.colour);
    loader.pump(SIZE_MAX);
    EXPECT_EQ(worker.handed.size(), 2u) << "c goes out once a takes its place";
    while (!worker.handed.empty()) worker.answerOldest(to(loader));
    EXPECT_EQ(finishedNames(loader), (std::vector<std::string>{"b.png", "c.png"}));
    EXPECT_EQ(eng::pictureFileDecodes() - before, 4u) << "three there, and a here to compare";
    EXPECT_EQ(loader.pending(), 0u);
    EXPECT_EQ(loader.heldBytes(), 0u);
}

// What the game cannot wait for elsewhere it decodes itself; an answer for a picture taken,
// dropped or cleared meanwhile goes nowhere and gives back its room.
TEST_F(PictureLoaderTest, WhatIsWantedNowOrDroppedWhileElsewhereIsNeverTakenTwice) {
    eng::PictureLoader loader(0);
    DecoderElsewhere worker(3);
    askForThreeElsewhere(loader, worker);
    ASSERT_EQ(worker.handed.size(), 3u);

    const std::uint64_t before = eng::pictureFileDecodes();
    EXPECT_NE(loader.take("a.png", path("a.png")).pixels, nullptr);
    EXPECT_EQ(eng::pictureFileDecodes() - before, 1u) << "a, decoded here at once";
    std::string name;
    eng::DecodedPicture decoded;
    std::int64_t order = 0;
    ASSERT_TRUE(loader.takeNext(name, decoded, order)) << "waiting for b decodes it here";
    EXPECT_EQ(name, "b.png");
    loader.clear();
    while (!worker.handed.empty()) worker.answerOldest(to(loader));
    EXPECT_TRUE(finishedNames(loader).empty());
    EXPECT_EQ(loader.pending(), 0u);
    EXPECT_EQ(loader.heldBytes(), 0u);
    EXPECT_EQ(loader.decodingElsewhere(), 0);
}

// A worker that takes nothing, or fails, leaves the pictures to the game thread's slices, the
// ones it had first; a picture too large for the room is never handed out.
TEST_F(PictureLoaderTest, PicturesADecoderElsewhereCannotDecodeAreDecodedInSlices) {
    eng::PictureLoader loader(0);
    DecoderElsewhere worker(2);
    askForThreeElsewhere(loader, worker);
    ASSERT_EQ(worker.handed.size(), 2u);
    const std::uint64_t lateTicket = worker.handed.begin()->first;
    loader.decoderElsewhereLost();
    EXPECT_EQ(loader.pending(), 3u);
    EXPECT_EQ(loader.heldBytes(), 0u);
    loader.pump(1);
    EXPECT_EQ(finishedNames(loader), (std::vector<std::string>{"a.png"})) << "a slice, a first";
    // Its answer for a after all, too late: a is not taken twice.
    loader.decodedElsewhere(lateTicket, eng::decodePictureBytes(worker.handed.begin()->second));
    loader.pump(SIZE_MAX);
    loader.pump(SIZE_MAX);
    EXPECT_EQ(finishedNames(loader), (std::vector<std::string>{"b.png", "c.png"}));

    DecoderElsewhere refusing(2);
    refusing.refusing = true;
    loader.setDecoderElsewhere(&refusing);
    loader.setRoom(64 * 48 * 4);
    write("large.png", 200, 200);
    request(loader, "a.png");
    request(loader, "large.png");
    loader.pump(SIZE_MAX);
    std::string name;
    eng::DecodedPicture decoded;
    std::int64_t order = 0;
    ASSERT_TRUE(loader.takeFinished(name, decoded, order));
    EXPECT_EQ(name, "a.png") << "refused, it is decoded here";
    ASSERT_TRUE(loader.takeFinished(name, decoded, order));
    EXPECT_EQ(name, "large.png");
    EXPECT_TRUE(decoded.didNotFit);
    EXPECT_TRUE(refusing.handed.empty());
}

}  // namespace
