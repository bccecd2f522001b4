// Every file of the pack loads through the engine as the screens load it, with no warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/manifest_file.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/particles/particle_effect.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "engine/text/text_label.h"

namespace {

// Takes its list from the manifest, so a new pack entry is tested without a change here. Log lines
// are collected from before the engine exists, and one line of any sort fails the test at the end.
TEST(AssetPackThroughTheEngine, EveryEntryLoadsAtItsSizeWithNoWarning) {
    std::vector<std::string> lines;
    eng::Log::setStderrEnabled(false);
    const int sink =
        eng::Log::addSink([&lines](std::string_view line) { lines.emplace_back(line); });
    eng::setAssetRoot(MIRAVELLE_TEST_ASSETS);
    {
        eng::Engine engine;
        engine.audio().setBackend(eng::makeMixerAudio());
        const auto& entries = assets_test::packManifest().entries;
        // An empty manifest would let the loop pass without loading anything.
        ASSERT_FALSE(entries.empty());
        for (const assets::Entry& entry : entries) {
            SCOPED_TRACE(entry.file);
            switch (entry.kind) {
                case assets::Kind::Picture: {
                    const auto texture = engine.textures().get(entry.file);
                    // Compares pixels with the manifest, whose sizes other tests use as hit areas.
                    EXPECT_EQ(texture->pixelWidth(), entry.width);
                    EXPECT_EQ(texture->pixelHeight(), entry.height);
                    break;
                }
                case assets::Kind::Sound:
                    engine.audio().playEffect(entry.file);
                    // Ends each sound at once so that effects do not pile up across the pack.
                    engine.audio().stopAllEffects();
                    break;
                case assets::Kind::Particles: {
                    const auto effect = eng::ParticleEffect::create(entry.file);
                    ASSERT_NE(effect, nullptr);
                    // An effect can exist without its picture, so the texture is checked
                    // separately.
                    EXPECT_FALSE(effect->config().texture == nullptr);
                    break;
                }
                case assets::Kind::Font: {
                    const auto label = eng::TextLabel::create("Miravelle", entry.file, 45);
                    // At size 45 a line of real text should stand taller than 30.
                    EXPECT_GT(label->contentSize().height, 30.0f);
                    break;
                }
            }
        }
        engine.audio().playBackgroundMusic("indian.mp3", true);
    }
    eng::Log::removeSink(sink);
    EXPECT_EQ(lines, std::vector<std::string>{}) << "the engine warned while loading the pack";
}

}  // namespace
