// Files a downloaded art pack might hold, made by the tests themselves: each is refused or
// held to its limits with one warning that names it, and the game goes on.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/particles/particle_effect.h"
#include "engine/particles/property_list.h"
#include "engine/render/picture_decoder.h"
#include "engine/text/font_file.h"
#include "engine/text/text_label.h"
#include "particle_files.h"
#include "render_fixture.h"

namespace {

using namespace particle_files;
using eng::EmitterConfig;
using eng::ParticleEffect;

class HostileFilesTest : public render_test::RenderTest {
protected:
    /// The log lines that mention `text`.
    int linesMentioning(const std::string& text) const {
        int count = 0;
        for (const std::string& line : log()) count += line.find(text) != std::string::npos;
        return count;
    }
    std::string firstLine() const { return log().empty() ? "<no log line>" : log().front(); }
    /// The last log line that mentions `text`.
    std::string lineAbout(const std::string& text) const {
        for (auto line = log().rbegin(); line != log().rend(); ++line) {
            if (line->find(text) != std::string::npos) return *line;
        }
        return "<no log line>";
    }
};

// A PNG that is all header: its IHDR states w x h (the decoder never gets that far).
std::vector<unsigned char> pngClaiming(std::uint32_t w, std::uint32_t h) {
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (const std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((v >> shift) & 0xFF);
    }
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// Values past what an effect can use are clamped, or refused where no clamp makes sense (the
// effect then shows nothing), never wrapped; the whole file gets one line saying so.
TEST_F(HostileFilesTest, ParticleValuesOutOfRangeAreHeldWithOneWarningPerFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* file;
        Entries entries;
        const char* reason;
        int maxParticles;
        float EmitterConfig::*field;
        float value;
    };
    const Case cases[] = {
        {"none.plist",
         {{"maxParticles", integer(0)}},
         "maxParticles 0 is below 1",
         0,
         &EmitterConfig::lifespan,
         1.0f},
        {"negative.plist",
         {{"maxParticles", integer(-5)}},
         "maxParticles -5 is below 1",
         0,
         &EmitterConfig::lifespan,
         1.0f},
        {"billions.plist",
         {{"maxParticles", real(3e9)}},
         "maxParticles 3e+09 is out of range",
         ParticleEffect::kMaxParticles,
         &EmitterConfig::lifespan,
         1.0f},
        {"nan_size.plist",
         {{"startParticleSize", real(nan)}},
         "startParticleSize nan is not a finite number",
         100,
         &EmitterConfig::startSize,
         10.0f},
        {"inf_speed.plist",
         {{"speed", real(inf)}},
         "speed inf is not a finite number",
         100,
         &EmitterConfig::speed,
         0.0f},
        {"past_life.plist",
         {{"particleLifespan", real(-2)}},
         "particleLifespan -2 is out of range",
         100,
         &EmitterConfig::lifespan,
         0.0f},
        {"no_life.plist",
         {{"particleLifespan", real(0)}, {"particleLifespanVariance", real(0)}},
         "particleLifespan and particleLifespanVariance are both 0, so the effect shows nothing",
         100,
         &EmitterConfig::lifespan,
         0.0f},
        {"huge_speed.plist",
         {{"speedVariance", real(1e30)}},
         "kept at 100000",
         100,
         &EmitterConfig::speedVariance,
         1e5f},
    };
    start();
    eng::Scene* scene = runEmptyScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(assets() + c.file, plist(c.entries));
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto* effect = scene->addChild(ParticleEffect::create(c.file));
            EXPECT_EQ(effect->maxParticles(), c.maxParticles);
            EXPECT_FLOAT_EQ(effect->config().*c.field, c.value);
            EXPECT_EQ(effect->isFinished(), c.maxParticles == 0);
        }
        for (int frame = 0; frame < 10; ++frame) engine().step(1.0 / 60.0);
        EXPECT_EQ(linesMentioning(c.file), 1) << firstLine();
        EXPECT_NE(lineAbout(c.file).find(c.reason), std::string::npos) << lineAbout(c.file);
    }
    // Particles of no lifespan but some variance live up to the variance: nothing is wrong.
    writeFile(assets() + "short_lives.plist",
              plist({{"particleLifespan", real(0)}, {"particleLifespanVariance", real(0.5)}}));
    scene->addChild(ParticleEffect::create("short_lives.plist"));
    EXPECT_EQ(linesMentioning("short_lives.plist"), 0) << lineAbout("short_lives.plist");
}

// What is not a particle file, and embedded pictures that would cost far more than they are
// worth: refused before the work, with the reason.
TEST_F(HostileFilesTest, BinaryListsAndEmbeddedPictureBombsAreRefusedWithTheirReason) {
    const std::vector<unsigned char> zeros(ParticleEffect::kMaxEmbeddedTextureBytes + 1, 0);
    struct Case {
        const char* file;
        std::string content;
        const char* reason;
        bool hasSettings;
    };
    const Case cases[] = {
        {"binary.plist", std::string("bplist00\xd1\x01\x02", 11) + std::string(40, '\0'),
         "binary property list", false},
        // Also a value out of range: still one line for the file, saying both.
        {"bomb.plist",
         plist({{"maxParticles", real(3e9)},
                {"textureImageData", text(base64(compress(zeros, 15 + 16)))}}),
         "maxParticles 3e+09 is out of range, kept at 20000; textureImageData inflates to more "
         "than 16777216 bytes",
         true},
        // A downloaded effect names a picture outside the pack: the file is never opened.
        {"climbs_out.plist", plist({{"textureFileName", text("../../outside.png")}}),
         "textureFileName ../../outside.png lies outside the asset folder", true},
        {"absolute.plist", plist({{"textureFileName", text("/dev/zero")}}),
         "textureFileName /dev/zero lies outside the asset folder", true},
        {"claims_30000.plist",
         plist({{"textureImageData", text(base64(compress(pngClaiming(30000, 30000), 15)))}}),
         "30000 x 30000", true},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(assets() + c.file, c.content);
        const auto config = eng::loadEmitterConfig(c.file);
        EXPECT_EQ(config != nullptr, c.hasSettings);
        if (config) {
            EXPECT_EQ(config->texture, nullptr);
        }
        EXPECT_TRUE(ParticleEffect::create(c.file)->config().texture == nullptr);
        EXPECT_EQ(linesMentioning(c.file), 1) << firstLine();
        EXPECT_NE(lineAbout(c.file).find(c.reason), std::string::npos) << lineAbout(c.file);
    }
}

// Inflating stops at the cap: it says so instead of handing back what it made so far.
TEST_F(HostileFilesTest, InflatingStopsAtTheCap) {
    const std::size_t cap = 1 << 20;
    struct Case {
        std::size_t bytes;
        eng::Inflated::Status status;
    };
    const Case cases[] = {{cap, eng::Inflated::Status::Done},
                          {cap + 1, eng::Inflated::Status::TooLarge},
                          {64 * cap, eng::Inflated::Status::TooLarge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto packed = compress(std::vector<unsigned char>(c.bytes, 7), 15);
        const eng::Inflated inflated = eng::inflateBytes(packed, cap);
        EXPECT_EQ(inflated.status, c.status);
        EXPECT_EQ(inflated.bytes.size(), c.status == eng::Inflated::Status::Done ? c.bytes : 0u);
    }
}

// A font cut short opens in the font library and then draws nothing: it is refused with one
// line, at every size a label asks for.
TEST_F(HostileFilesTest, DamagedFontsAreRefusedWithOneWarning) {
    std::ifstream in(std::string(MIRAVELLE_TEST_ASSETS) + "/fonts/Marker Felt.ttf",
                     std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(font.size(), 1000u);
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"half.ttf", font.substr(0, font.size() / 2), "table runs past the end of the file"},
        {"directory_only.ttf", font.substr(0, 12), "table directory is cut short"},
        {"empty.ttf", "", "table directory is cut short"},
        {"text.ttf", "this is not a font at all", "not a TrueType or OpenType font"},
        {"collection.ttf", std::string("ttcf\0\1\0\0\0\0\0\2", 12),
         "collection header is cut short"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(assets() + c.file, c.bytes);
        for (const float size : {20.0f, 45.0f}) {
            const auto label = eng::TextLabel::create("Miravelle", c.file, size);
            EXPECT_TRUE(label->texture()->isEmpty());
        }
        EXPECT_EQ(linesMentioning(c.file), 1) << firstLine();
        EXPECT_NE(lineAbout(c.file).find(c.reason), std::string::npos) << lineAbout(c.file);
    }
    EXPECT_EQ(eng::fontFileProblem(
                  std::span(reinterpret_cast<const unsigned char*>(font.data()), font.size())),
              std::nullopt);
}

// A picture the renderer cannot take is reported once, not on every frame that shows it.
TEST_F(HostileFilesTest, APictureThatCannotBeUploadedIsReportedOnce) {
    start(render_test::Backend::OffscreenGl);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(engine().renderView()->sdlRenderer(), &info);
    if (info.max_texture_width <= 0) GTEST_SKIP() << "this renderer takes any width";
    eng::Scene* scene = runEmptyScene();
    auto* image = scene->addChild(eng::ImageNode::createWithTexture(
        solidTexture(info.max_texture_width + 1, 1, {255, 0, 0, 255})));
    image->setPosition(384, 512);
    for (int frame = 0; frame < 30; ++frame) engine().step(1.0 / 60.0);
    EXPECT_EQ(linesMentioning("cannot upload picture 'solid'"), 1) << firstLine();
    EXPECT_EQ(log().size(), 1u);
}

}  // namespace
