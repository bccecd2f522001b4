/*
 * Drives particle effects from property lists written at run time or from settings built in code,
 * and checks their lifetime, memory and geometry. An effect is moved either by the engine, once a
 * scene owns it, or by direct updates when it stands alone. Geometry is checked by drawing into a
 * renderer that copies the vertices it gets, so positions can be compared without reading pixels.
 * The random seed and the spare particle buffers are static state shared by the tests in the
 * program, so tests that depend on them seed first or measure from a baseline.
 */
#include "engine/particles/particle_effect.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "engine/render/renderer.h"
#include "particle_files.h"
#include "render_fixture.h"

namespace {

using eng::ParticleEffect;
using render_test::Backend;

using namespace particle_files;

/// Writes a w x h PNG to `path` and returns its bytes.
std::vector<unsigned char> writePng(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 200));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    // The file is read back after saving, so the result is the encoded PNG as it lies on disk,
    // ready to be compressed into a property list, and not the raw pixels.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Keeps what a particle effect hands the renderer.
class RecordingRenderer : public eng::Renderer {
public:
    // Single quads are counted but not kept, so the recorded geometry comes from triangle batches
    // alone.
    void drawQuad(const eng::QuadCommand&) override { ++m_calls; }
    void drawTriangles(eng::Texture*, std::span<const eng::Vertex> vertices,
                       std::span<const int> indices, eng::BlendMode blend) override {
        ++m_calls;
        // The span shows memory that belongs to the caller, so the vertices are copied. Each batch
        // replaces the one before: after several draws only the last is left, while the call count
        // goes on adding up.
        vertices_.assign(vertices.begin(), vertices.end());
        indexCount = indices.size();
        this->blend = blend;
    }
    std::uint64_t drawCalls() const override { return m_calls; }
    void resetDrawCalls() override { m_calls = 0; }
    bool reaches(const eng::Rect& box) const override {
        // With no target set, every box counts as reached, so an effect cannot skip its drawing
        // for lying outside.
        return !target || box.intersectsRect(*target);
    }

    /// The centre of each drawn particle quad.
    std::vector<eng::Vec2> centres() const {
        // Relies on four consecutive vertices per particle. The mean of the four corners is the
        // middle of the quad however it is turned or sized. Eight vertices give two centres, from
        // i = 0 and i = 4; an incomplete group at the end is left out.
        std::vector<eng::Vec2> out;
        for (std::size_t i = 0; i + 3 < vertices_.size(); i += 4) {
            eng::Vec2 sum;
            for (std::size_t k = 0; k < 4; ++k) sum = sum + vertices_[i + k].position;
            out.push_back(sum * 0.25f);
        }
        return out;
    }

    std::vector<eng::Vertex> vertices_;
    std::size_t indexCount = 0;
    /// The target's box in design units; none: it takes everything.
    std::optional<eng::Rect> target;
    eng::BlendMode blend = eng::BlendMode::Opaque;

private:
    std::uint64_t m_calls = 0;
};

// Offers two clocks: one steps the whole engine, for effects in a running scene, the other updates
// a single effect that no scene owns. Both go in steps of a sixtieth of a second and start a step
// while the time is short of the goal, so they can overshoot by about one step.
class ParticleEffectTest : public render_test::RenderTest {
protected:
    void run(double seconds) {
        // Going through the engine also tests whether the effect is still registered for updates,
        // which calling its update directly would hide.
        for (double t = 0; t < seconds; t += 1.0 / 60.0) engine().step(1.0 / 60.0);
    }
    static void simulate(ParticleEffect& effect, double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) effect.update(1.0f / 60.0f);
    }
};

// Follows one effect through its whole life: emitting, fading out, finished, then reset. The
// settings are checked first, for both compression wrappers, because the later part plays the gzip
// file.
TEST_F(ParticleEffectTest, EmbeddedTextureLoadsAndAShortEffectRunsItsCourseAndStays) {
    const auto png = writePng(root() + "/picture.png", 8, 4);
    struct Wrapper {
        const char* file;
        int windowBits;
    };
    for (const Wrapper& wrapper : {Wrapper{"gzip.plist", 15 + 16}, Wrapper{"zlib.plist", 15}}) {
        SCOPED_TRACE(wrapper.file);
        // Emission lasts 0.2 s and a particle lives 0.3 s, so nothing is left after 0.5 s; the
        // runs below are timed around these two moments. The named picture file is not written, so
        // a texture of 8 x 4 can come only from the embedded data.
        writeFile(assets() + wrapper.file,
                  plist({{"maxParticles", integer(40)},
                         {"duration", real(0.2)},
                         {"particleLifespan", real(0.3)},
                         {"angle", real(90)},
                         {"speed", real(100)},
                         {"startParticleSize", real(16)},
                         {"finishParticleSize", real(4)},
                         {"startColorRed", real(1)},
                         {"startColorGreen", real(0.5)},
                         {"startColorBlue", real(0.25)},
                         {"startColorAlpha", real(1)},
                         {"finishColorAlpha", real(0)},
                         {"emitterType", real(0)},
                         {"blendFuncSource", integer(770)},
                         {"blendFuncDestination", integer(1)},
                         {"textureFileName", text("not_on_disk.png")},
                         {"textureImageData", text(base64(compress(png, wrapper.windowBits)))}}));
        auto config = eng::loadEmitterConfig(wrapper.file);
        ASSERT_TRUE(config);
        ASSERT_TRUE(config->texture);
        EXPECT_EQ(config->texture->size(), eng::Size(8, 4)) << "embedded picture preferred";
        EXPECT_EQ(config->maxParticles, 40);
        EXPECT_FLOAT_EQ(config->duration, 0.2f);
        EXPECT_FLOAT_EQ(config->lifespan, 0.3f);
        EXPECT_FLOAT_EQ(config->startColour.g, 0.5f);
        EXPECT_FLOAT_EQ(config->finishColour.a, 0.0f);
        // The file gives emitterType as a real, so this also shows that the mode is read from a
        // number of that type.
        EXPECT_EQ(config->mode, eng::EmitterConfig::Mode::Gravity);
        EXPECT_EQ(eng::loadEmitterConfig(wrapper.file), config) << "parsed once";
    }

    start(Backend::OffscreenGl);
    eng::Scene* scene = runEmptyScene();
    auto* effect = scene->addChild(ParticleEffect::create("gzip.plist"));
    ASSERT_TRUE(effect);
    effect->setPosition(384, 512);
    run(0.1);
    EXPECT_TRUE(effect->isActive());
    EXPECT_GT(effect->particleCount(), 3u);
    eng::Renderer& renderer = *engine().renderer();
    // Counting starts again right before the frame, so the result covers this one frame. The scene
    // holds nothing but the effect.
    renderer.resetDrawCalls();
    engine().drawFrame();
    EXPECT_EQ(renderer.drawCalls(), 1u) << "all particles in one batch";

    // About 0.25 s have now passed: beyond the duration of 0.2 s, while particles emitted late may
    // still be alive.
    run(0.15);
    EXPECT_FALSE(effect->isActive()) << "emission ends after its duration";
    // Brings the total to about 0.65 s, past the 0.5 s at which the last particle must have died.
    run(0.4);
    EXPECT_TRUE(effect->isFinished());
    EXPECT_EQ(effect->particleCount(), 0u);
    EXPECT_EQ(effect->parent(), scene) << "a finished effect stays in the tree";
    EXPECT_EQ(effect->bufferBytes(), 0u) << "a finished effect gives back its buffers";
    EXPECT_FALSE(effect->wantsUpdate()) << "and leaves the frame's updates";
    renderer.resetDrawCalls();
    engine().drawFrame();
    EXPECT_EQ(renderer.drawCalls(), 0u);

    // The finished effect had given up both its buffers and its updates. Since the next run goes
    // through the engine, particles appear only if the reset restores both.
    effect->resetSystem();
    run(0.1);
    EXPECT_GT(effect->particleCount(), 3u) << "a reset effect emits again";
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(log().empty()) << log().front();
}

TEST_F(ParticleEffectTest, TextureFileIsFoundBesideTheParticleFile) {
    start(Backend::OffscreenGl);
    std::filesystem::create_directories(assets() + "effects");
    struct Case {
        const char* particleFile;
        const char* pictureFile;
        int size;
    };
    // The two pictures differ in size, 6 and 10, so the size check also tells which of them was
    // loaded.
    const Case cases[] = {{"glow.plist", "spark.png", 6},
                          {"effects/fire.plist", "effects/fire.png", 10}};
    for (const Case& c : cases) {
        writePng(assets() + c.pictureFile, c.size, c.size);
        // Only the bare name goes into the property list: "effects/fire.png" becomes "fire.png".
        // It can be found only by looking in the particle file's own directory.
        const std::string name = std::filesystem::path(c.pictureFile).filename().string();
        writeFile(assets() + c.particleFile, plist({{"textureFileName", text(name)}}));
        auto effect = ParticleEffect::create(c.particleFile);
        ASSERT_TRUE(effect) << c.particleFile;
        ASSERT_TRUE(effect->config().texture);
        EXPECT_EQ(effect->config().texture->size(), eng::Size(float(c.size), float(c.size)));
        EXPECT_EQ(effect->fileName(), c.particleFile);
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(ParticleEffectTest, MissingOrBrokenFilesGiveAnEmptyEffectAndOneWarning) {
    struct Case {
        const char* file;
        const char* content;  // null: no file at all
    };
    // Kept in a named string because the table below stores its c_str() pointer, which is valid
    // only while this string lives.
    const std::string badNumber = plist({{"maxParticles", "<integer>lots</integer>"}});
    const Case cases[] = {{"missing.plist", nullptr},
                          {"not_xml.plist", "this is no property list"},
                          {"no_dict.plist", "<plist><array/></plist>"},
                          {"bad_number.plist", badNumber.c_str()}};
    start();
    eng::Scene* scene = runEmptyScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.content) writeFile(assets() + c.file, c.content);
        // Each file is tried twice but may be warned about once in total, so the failure has to be
        // remembered between the attempts.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto effect = ParticleEffect::create(c.file);
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->fileName(), c.file);
            // The scene takes ownership here; the plain pointer is used for the checks that
            // follow.
            auto* shown = scene->addChild(std::move(effect));
            run(0.1);
            EXPECT_TRUE(shown->isFinished());
            EXPECT_EQ(shown->particleCount(), 0u);
        }
        EXPECT_EQ(warningsMentioning(c.file), 1);
    }
    // The explicit pointer type selects the overload that takes settings instead of a file name.
    // Null settings must also give an effect that exists and is already finished.
    const auto noSettings = ParticleEffect::create(std::shared_ptr<const eng::EmitterConfig>());
    ASSERT_NE(noSettings, nullptr);
    EXPECT_TRUE(noSettings->isFinished());
}

// However an effect is made, it keeps no more particles than the limit.
// A burst a tap starts takes the buffers of one that ended, so it allocates none; what the
// finished effects keep for the next ones stays within its bounds.
TEST_F(ParticleEffectTest, AFinishedEffectsBuffersGoToTheNextEffectMade) {
    // Emission of 0.1 s plus a life of 0.2 s ends the burst at 0.3 s, well within the 0.4 s it is
    // simulated for below.
    auto burst = std::make_shared<eng::EmitterConfig>();
    burst->maxParticles = 40;
    burst->duration = 0.1f;
    burst->lifespan = 0.2f;
    // Effects of earlier tests in this program may have filled the spares; hold those, so
    // that there is room for what this test hands over.
    std::vector<std::unique_ptr<ParticleEffect>> holders;
    // Each new effect can take a spare buffer out of the pool, and holding the effect keeps it
    // out. The second condition ends the loop even if some spares do not suit this burst and stay
    // where they are.
    while (ParticleEffect::spareBufferBytes() > 0 &&
           holders.size() < 2 * ParticleEffect::kMaxSpareBuffers)
        holders.push_back(ParticleEffect::create(burst));
    // Taken as a baseline because the loop above may stop with spares left; the checks below
    // compare against it and not against zero.
    const std::size_t sparesBefore = ParticleEffect::spareBufferBytes();

    auto first = ParticleEffect::create(burst);
    simulate(*first, 0.1);
    // Read while the burst is still alive, since finishing drops the figure to zero.
    const std::size_t held = first->bufferBytes();
    ASSERT_GT(held, 0u);
    simulate(*first, 0.3);
    ASSERT_TRUE(first->isFinished());
    EXPECT_EQ(first->bufferBytes(), 0u);
    EXPECT_EQ(ParticleEffect::spareBufferBytes(), sparesBefore + held) << "kept for the next";

    auto second = ParticleEffect::create(burst);
    EXPECT_EQ(second->bufferBytes(), held) << "the finished effect's buffers, before any particle";
    EXPECT_EQ(ParticleEffect::spareBufferBytes(), sparesBefore);
    simulate(*second, 0.1);
    EXPECT_GT(second->particleCount(), 3u) << "and it emits into them as a fresh effect does";

    // Many effects ending, and one too big to keep: the spares stay within their bounds.
    auto flood = std::make_shared<eng::EmitterConfig>(*burst);
    // A copy of the settings is changed, so the bursts sharing the original keep their 40
    // particles.
    flood->maxParticles = ParticleEffect::kMaxParticles;
    flood->lifespan = 0.05f;
    std::vector<std::unique_ptr<ParticleEffect>> effects;
    // The effects all stay alive until the next loop, so each needs buffers of its own. If each
    // ended before the next was made, one set could be handed along and the pool would not fill
    // up.
    for (std::size_t i = 0; i < ParticleEffect::kMaxSpareBuffers + 4; ++i) {
        effects.push_back(ParticleEffect::create(i == 0 ? flood : burst));
        simulate(*effects.back(), 0.1);
    }
    // Now they end one after another, four more than the pool has places for, the big one first.
    for (auto& effect : effects) simulate(*effect, 0.3);
    EXPECT_LE(ParticleEffect::spareBufferBytes(), ParticleEffect::kMaxSpareBytes);
}

TEST_F(ParticleEffectTest, TheParticleLimitHoldsForFilesAndForSettingsMadeInCode) {
    const int tooMany = ParticleEffect::kMaxParticles * 5;
    writeFile(assets() + "flood.plist",
              plist({{"maxParticles", integer(tooMany)}, {"particleLifespan", real(1)}}));
    // Settings made in code do not pass through the file loader, so a limit applied only while
    // parsing would miss this case.
    auto inCode = std::make_shared<eng::EmitterConfig>();
    inCode->maxParticles = tooMany;
    inCode->lifespan = 1.0f;
    struct Case {
        const char* name;
        std::unique_ptr<ParticleEffect> effect;
    };
    Case cases[] = {{"file", ParticleEffect::create("flood.plist")},
                    {"settings", ParticleEffect::create(inCode)}};
    // Taken by reference because a Case owns its effect through a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.effect->maxParticles(), ParticleEffect::kMaxParticles);
        // A lifespan and a half: emission has long reached what the limit allows.
        simulate(*c.effect, 1.5);
        EXPECT_LE(c.effect->particleCount(), std::size_t(ParticleEffect::kMaxParticles));
        // The lower bound keeps the check above from passing for an effect that emits little or
        // nothing.
        EXPECT_GT(c.effect->particleCount(), std::size_t(ParticleEffect::kMaxParticles / 2));
    }
}

TEST_F(ParticleEffectTest, GravityAndRadiusModesMoveParticlesTheirWay) {
    writeFile(assets() + "fall.plist", plist({{"maxParticles", integer(30)},
                                              {"particleLifespan", real(1)},
                                              {"speed", real(0)},
                                              {"gravityx", real(0)},
                                              {"gravityy", real(-200)},
                                              {"startParticleSize", real(8)}}));
    writeFile(assets() + "swirl.plist", plist({{"maxParticles", integer(30)},
                                               {"particleLifespan", real(1)},
                                               {"emitterType", integer(1)},
                                               {"maxRadius", real(100)},
                                               {"minRadius", real(0)},
                                               {"angleVariance", real(180)},
                                               {"rotatePerSecond", real(180)},
                                               {"blendFuncSource", integer(1)},
                                               {"blendFuncDestination", integer(771)}}));
    // One recorder serves both draws, and the second overwrites what the first left, so the first
    // effect's results are read before the second is drawn.
    RecordingRenderer recorder;

    auto fall = ParticleEffect::create("fall.plist");
    ASSERT_TRUE(fall);
    simulate(*fall, 0.5);
    fall->draw(recorder, eng::Affine::identity());
    // fall.plist names no blend factors, so this is the mode an effect gets by default.
    EXPECT_EQ(recorder.blend, eng::BlendMode::Alpha);
    const auto falling = recorder.centres();
    ASSERT_GT(falling.size(), 5u);
    // Two triangles for each quad make six indices for its four vertices.
    EXPECT_EQ(recorder.indexCount, falling.size() * 6);
    for (const eng::Vec2& p : falling) {
        // No speed, no sideways gravity and no spread of the source, drawn with the identity
        // transform: nothing can move a particle off x = 0. The strict test on y also covers the
        // youngest one, which must have moved already.
        EXPECT_FLOAT_EQ(p.x, 0.0f);
        EXPECT_LT(p.y, 0.0f) << "gravity pulls every particle down";
    }

    auto swirl = ParticleEffect::create("swirl.plist");
    ASSERT_TRUE(swirl);
    simulate(*swirl, 0.5);
    swirl->draw(recorder, eng::Affine::identity());
    EXPECT_EQ(recorder.blend, eng::BlendMode::Premultiplied);
    float farthest = 0.0f;
    for (const eng::Vec2& p : recorder.centres()) {
        const float r = std::hypot(p.x, p.y);
        // The half unit above maxRadius leaves room for rounding.
        EXPECT_LE(r, 100.5f) << "radius mode starts at the outer radius and closes in";
        farthest = std::max(farthest, r);
    }
    // Young particles are still near the radius of 100. Without this check, particles that all sat
    // at the centre would pass the loop above.
    EXPECT_GT(farthest, 50.0f);
}

// Particles follow the game's seed but draw from a stream of their own, so the game's draws
// (reactions) come out the same however many particles are alive.
TEST_F(ParticleEffectTest, TheSameSeedGivesTheSameParticlesAndTheGamesDrawsStayItsOwn) {
    writeFile(assets() + "spray.plist", plist({{"maxParticles", integer(50)},
                                               {"particleLifespan", real(0.8)},
                                               {"particleLifespanVariance", real(0.3)},
                                               {"angleVariance", real(180)},
                                               {"speed", real(120)},
                                               {"speedVariance", real(60)},
                                               {"sourcePositionVariancex", real(20)}}));
    struct Run {
        std::vector<eng::Vec2> particles;
        std::vector<std::uint32_t> gameDraws;
    };
    // Takes one game draw before the effect and one after it. If particles drew from the game's
    // stream, the second draw would change with their number. Seeding first makes each run
    // independent of the runs before it.
    const auto runOnce = [](std::uint64_t seed, double particleSeconds) {
        eng::Random::seed(seed);
        Run run;
        run.gameDraws.push_back(eng::Random::next());
        // Zero seconds makes no effect at all, which gives the game's draws with no particles
        // involved.
        if (particleSeconds > 0) {
            auto effect = ParticleEffect::create("spray.plist");
            simulate(*effect, particleSeconds);
            RecordingRenderer recorder;
            effect->draw(recorder, eng::Affine::translation(384, 512));
            run.particles = recorder.centres();
        }
        run.gameDraws.push_back(eng::Random::next());
        return run;
    };
    const Run first = runOnce(11, 0.5);
    ASSERT_GT(first.particles.size(), 5u);
    EXPECT_EQ(runOnce(11, 0.5).particles, first.particles);
    // Another seed must change the picture; otherwise the equality above would also hold for
    // particles that ignore the seed.
    EXPECT_NE(runOnce(12, 0.5).particles, first.particles);
    for (const double seconds : {0.0, 0.1, 2.0}) {
        EXPECT_EQ(runOnce(11, seconds).gameDraws, first.gameDraws) << seconds << " s of particles";
    }
}

// An effect whose particles all lay off the window when it was last drawn only notes the
// steps it is given; drawn where its particles could land, it makes them first, and shows
// exactly what an effect moved all along shows. The pack's own effects of the spa,
// endless and short, gravity and radius, parked as the spa parks its tools, with the game's
// steps and with steps of every length.
TEST_F(ParticleEffectTest, AnEffectOffTheWindowShowsWhatItWouldHaveShownOnceItComesOn) {
    start();
    const std::filesystem::path pack = MIRAVELLE_TEST_ASSETS;
    for (const char* file :
         {"shower_particle.plist", "steam.plist", "multicolor_shine_star copy.plist",
          "eyebrow.plist", "attrection_star.plist", "particle_star.png"}) {
        // copy_file throws if the source is missing or the target already exists, so this needs an
        // asset directory without these files.
        std::filesystem::copy_file(pack / file, assets() + file);
    }
    struct Case {
        const char* file;
        double parkedSeconds;
        bool uneven;  ///< steps of many lengths, more than are noted apart
    };
    const Case cases[] = {
        {"shower_particle.plist", 3.0, false}, {"shower_particle.plist", 1.0, true},
        {"steam.plist", 4.0, false},           {"multicolor_shine_star copy.plist", 2.0, true},
        {"eyebrow.plist", 0.09, false},        {"attrection_star.plist", 0.3, true},
    };
    const eng::Vec2 shown{384, 512}, parkedAt{414.95f, -2000};
    eng::Scene* scene = runEmptyScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.uneven ? ", uneven steps" : ""));
        // Drops the pair from the previous case, so the scene steps only the two effects compared
        // here.
        scene->removeAllChildren();
        eng::Random::seed(5);
        auto* parked = scene->addChild(ParticleEffect::create(c.file));
        // Seeded again so that both effects are created from the same random state; otherwise the
        // first creation could shift what the second one gets.
        eng::Random::seed(5);
        auto* moved = scene->addChild(ParticleEffect::create(c.file));
        moved->setPosition(shown);
        parked->setPosition(parkedAt);
        const auto stepFor = [&](double seconds) {
            int frame = 0;
            for (double t = 0; t < seconds; ++frame) {
                // Uneven steps run from 1/120 s to 6/120 s and then repeat, so six of them make
                // 21/120 = 0.175 s. Both effects receive the same sequence.
                const double dt = c.uneven ? (1 + frame % 6) / 120.0 : 1.0 / 60.0;
                engine().step(dt);
                t += dt;
            }
        };
        const auto drawn = [](eng::ParticleEffect& effect) {
            // A fresh recorder for each draw starts with no calls and no vertices, so an effect
            // that draws nothing cannot appear to show an earlier batch.
            RecordingRenderer recorder;
            recorder.target = eng::Rect{0, 0, 768, 1024};
            effect.draw(recorder, effect.nodeToWorldTransform());
            return std::pair(recorder.drawCalls(), recorder.vertices_);
        };
        stepFor(c.parkedSeconds);
        // Without living particles the comparisons below would hold for two empty effects.
        ASSERT_GT(moved->particleCount(), 0u);
        EXPECT_EQ(parked->particleCount(), moved->particleCount());
        // Checked after the count was read, so asking a parked effect for its count must be right
        // without ending its wait.
        EXPECT_TRUE(parked->isWaiting());
        EXPECT_EQ(drawn(*parked).first, 0u) << "nothing is built off the window";

        // Moved on between two frames, it is drawn as it would have been.
        parked->setPosition(shown);
        // No step lies between the move and this draw, so the draw itself has to make up for the
        // noted steps.
        const auto [calls, vertices] = drawn(*parked);
        EXPECT_EQ(calls, 1u);
        EXPECT_FALSE(parked->isWaiting());
        const auto expected = drawn(*moved).second;
        // Stops the test on a mismatch, so the loop does not index past the end of the expected
        // vertices.
        ASSERT_EQ(vertices.size(), expected.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // Compared exactly, with no tolerance: catching up in steps of other lengths could
            // round differently and would show here.
            ASSERT_EQ(vertices[i].position, expected[i].position) << "vertex " << i;
            ASSERT_EQ(vertices[i].color, expected[i].color) << "vertex " << i;
        }
        // Parked again for some frames and brought back within one, it still keeps step.
        parked->setPosition(parkedAt);
        stepFor(0.5);
        parked->setPosition(shown);
        // With even steps this is one frame. With uneven ones the frame counter starts again at
        // zero, so it takes two, of 1/120 s and 2/120 s.
        stepFor(1.0 / 60.0);
        EXPECT_EQ(drawn(*parked).second.size(), drawn(*moved).second.size());
        // Drawing moves no time on, so drawing both again gives the geometry whose sizes were just
        // compared.
        const auto again = drawn(*parked).second, wanted = drawn(*moved).second;
        for (std::size_t i = 0; i < again.size(); ++i) {
            ASSERT_EQ(again[i].position, wanted[i].position) << "vertex " << i;
        }
    }
}

}  // namespace
