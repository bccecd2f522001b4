// Saves off the game thread: a canvas saved in the background, drawn a part a frame, writes the
// bytes its plain save writes, the frames never wait for it, saves end in the order they were
// asked for, what they log comes when they are done, and an engine that ends mid-save leaves
// the picture whole.

#include "engine/render/png_saver.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/scene/image_node.h"
#include "render_fixture.h"
#include "support/save_ways.h"
#include "support/test_save_calls.h"

namespace {

using eng::Color4B;
using render_test::Backend;
using render_test::near;
using render_test::Picture;
namespace fs = std::filesystem;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr double kFrame = 1.0 / 60.0;

class PngSaverTest : public render_test::RenderTest {
protected:
    /// What a photo holds: a picture that fills the window, soft edges over transparent parts
    /// (premultiplied in the canvas, straight in the file) and something different at the
    /// top and bottom, so the file shows which way up it was saved.
    std::unique_ptr<eng::Node> photoLikeScene() {
        auto root = eng::Node::create();
        auto noise = eng::ImageNode::createWithTexture(noiseTexture(96, 128));
        noise->setPosition(384, 640);
        noise->setScale(4.0f);
        root->addChild(std::move(noise));
        root->addChild(eng::ColourLayer::create(kRed, 768, 100));
        auto soft = eng::ImageNode::createWithTexture(solidTexture(200, 200, {0, 0, 255, 100}));
        soft->setPosition(600, 150);
        root->addChild(std::move(soft));
        return root;
    }

    /// Steps frames until `progress` is done, at most `frames`; the frames it took.
    int framesUntilDone(const eng::SaveProgress& progress, int frames) {
        int stepped = 0;
        while (!progress.done() && stepped < frames) {
            engine().step(kFrame);
            ++stepped;
        }
        return stepped;
    }

    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(data())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") != std::string::npos) found.push_back(name);
        }
        return found;
    }
};

class PngSaverBackendTest : public PngSaverTest, public ::testing::WithParamInterface<Backend> {};

TEST_P(PngSaverBackendTest, ASaveInTheBackgroundWritesTheBytesOfThePlainSaveUprightAndWhole) {
    start(GetParam());
    runEmptyScene();
    auto plainCanvas = eng::Canvas::create(768, 1024);
    ASSERT_TRUE(plainCanvas);
    plainCanvas->draw(*photoLikeScene());
    ASSERT_TRUE(plainCanvas->saveToFile("plain.png"));
    const std::vector<unsigned char> plain = bytesOf(data() + "plain.png");
    {
        const Picture png(data() + "plain.png");
        ASSERT_TRUE(png.loaded());
        EXPECT_TRUE(near(png.at(100, 1000), kRed)) << "the red strip at the bottom";
        EXPECT_TRUE(near(png.at(600, 874), {0, 0, 255, 100})) << "straight alpha in the file";
        EXPECT_TRUE(near(png.at(100, 60), {0, 0, 0, 0})) << "nothing drawn at the top";
    }

    // The frames in which the picture goes to the device and is read back, but the last.
    constexpr int kParts = eng::Canvas::kDrawParts + eng::Canvas::kReadParts - 1;
    for (const SaveWay& way : kSaveWays) {
        SCOPED_TRACE(way.name);
        engine().saves().setThreads(way.threads);
        const std::string name = std::string("background-") + std::to_string(way.threads) + ".png";
        auto canvas = eng::Canvas::create(768, 1024);
        ASSERT_TRUE(canvas);
        // The scene, and the pictures only it holds, go before its draws reach the device.
        const auto progress = canvas->saveInBackground(*photoLikeScene(), name);
        ASSERT_TRUE(progress);
        for (int frame = 0; frame < kParts; ++frame) {
            EXPECT_FALSE(progress->done());
            EXPECT_FALSE(fs::exists(data() + name)) << "drawn and read back a part a frame";
            engine().step(kFrame);
        }
        if (way.threads > 0) {
            engine().saves().finish();
        } else {
            // A slice encodes at most kRowsPerSlice rows, and the file gets a slice of its
            // own: the last read-back's frame, the slices, the write, and the frame that
            // learns it.
            const int slices =
                (1024 + eng::PngSaver::kRowsPerSlice - 1) / eng::PngSaver::kRowsPerSlice;
            EXPECT_EQ(framesUntilDone(*progress, 100), slices + 2);
        }
        ASSERT_TRUE(progress->done());
        EXPECT_TRUE(progress->saved());
        EXPECT_EQ(bytesOf(data() + name), plain) << "the very bytes of the plain save";
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_EQ(warningsMentioning("save"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, PngSaverBackendTest,
                         ::testing::Values(Backend::OffscreenGl, Backend::Software),
                         render_test::backendName);

TEST_F(PngSaverTest, FramesGoOnWhileASaveWaitsOnItsThread) {
    start();
    runEmptyScene();
    TestSaveCalls calls({.holdWrites = true});
    auto canvas = eng::Canvas::create(768, 1024);
    ASSERT_TRUE(canvas);
    const auto progress = canvas->saveInBackground(*photoLikeScene(), "Image_Save.png");
    for (int i = 0; i < eng::Canvas::kDrawParts + eng::Canvas::kReadParts; ++i) {
        engine().step(kFrame);
    }
    ASSERT_TRUE(calls.waitForAWrite()) << "the save reached its write";
    // The save is stuck in its write: every frame still runs to its end.
    for (int i = 0; i < 30; ++i) engine().step(kFrame);
    EXPECT_FALSE(progress->done());
    EXPECT_FALSE(fs::exists(data() + "Image_Save.png"));
    calls.release();
    engine().saves().finish();
    EXPECT_TRUE(progress->saved());
    EXPECT_TRUE(Picture(data() + "Image_Save.png").loaded());
}

TEST_F(PngSaverTest, SavesEndInTheOrderTheyWereAskedForAndTheLastOneStays) {
    start(Backend::OffscreenGl, 64, 64);
    runEmptyScene();
    for (const SaveWay& way : kSaveWays) {
        SCOPED_TRACE(way.name);
        engine().saves().setThreads(way.threads);
        std::vector<std::shared_ptr<const eng::SaveProgress>> saves;
        // Each its own canvas: a canvas drawn again before its read-back sends the first
        // picture's draws at once, and is read as drawn last.
        std::vector<std::unique_ptr<eng::Canvas>> canvases;
        for (const Color4B colour : {kRed, kGreen}) {
            canvases.push_back(eng::Canvas::create(64, 64));
            auto fill = eng::ColourLayer::create(colour);
            saves.push_back(canvases.back()->saveInBackground(*fill, "Image_Save.png"));
        }
        canvases.clear();  // the saves keep what they draw into
        engine().step(kFrame);
        engine().saves().finish();
        EXPECT_EQ(engine().saves().pending(), 0u);
        for (const auto& save : saves) EXPECT_TRUE(save->saved());
        const Picture png(data() + "Image_Save.png");
        ASSERT_TRUE(png.loaded());
        EXPECT_TRUE(near(png.at(32, 32), kGreen)) << "the save asked for last";
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(PngSaverTest, AFailedSaveSaysWhyOnceKeepsTheOldFileAndIsDoneUnsaved) {
    start(Backend::OffscreenGl, 64, 64);
    runEmptyScene();
    std::ofstream(data() + "Image_Save.png") << "the old picture";
    TestSaveCalls calls({.renameError = EACCES});
    for (const SaveWay& way : kSaveWays) {
        SCOPED_TRACE(way.name);
        engine().saves().setThreads(way.threads);
        auto canvas = eng::Canvas::create(64, 64);
        auto fill = eng::ColourLayer::create(kRed);
        const std::size_t linesBefore = log().size();
        const auto progress = canvas->saveInBackground(*fill, "Image_Save.png");
        framesUntilDone(*progress, 100);
        engine().saves().finish();
        EXPECT_TRUE(progress->done());
        EXPECT_FALSE(progress->saved());
        ASSERT_EQ(log().size(), linesBefore + 1);
        EXPECT_NE(log().back().find("cannot save " + data() + "Image_Save.png"), std::string::npos)
            << log().back();
        EXPECT_NE(log().back().find(std::strerror(EACCES)), std::string::npos) << log().back();
        const std::vector<unsigned char> kept = bytesOf(data() + "Image_Save.png");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old picture");
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(PngSaverTest, AnEngineThatEndsMidSaveLeavesThePictureWhole) {
    struct Case {
        const char* name;
        int framesBeforeTheEnd;
    };
    const Case cases[] = {
        {"ended before its draws reached the device", 0},
        {"ended while its draws go to the device", 1},
        {"ended while it is read back", eng::Canvas::kDrawParts + 1},
        {"ended while it encodes", eng::Canvas::kDrawParts + eng::Canvas::kReadParts}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        runEmptyScene();
        auto canvas = eng::Canvas::create(768, 1024);
        ASSERT_TRUE(canvas);
        const auto progress = canvas->saveInBackground(*photoLikeScene(), "Image_Save.png");
        for (int i = 0; i < c.framesBeforeTheEnd; ++i) engine().step(kFrame);
        canvas.reset();
        stopEngine();
        EXPECT_TRUE(progress->saved());
        const Picture png(data() + "Image_Save.png");
        ASSERT_TRUE(png.loaded());
        EXPECT_EQ(png.height(), 1024);
        EXPECT_TRUE(near(png.at(100, 1000), kRed));
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
        fs::remove(data() + "Image_Save.png");
    }
}

}  // namespace
