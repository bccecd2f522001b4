#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/audio/audio_engine.h"
#include "services_support.h"

namespace {

using Call = eng::RecordingAudio::Call;

class AudioTest : public ServicesTest {
protected:
    AudioTest() {
        auto recorder = std::make_unique<eng::RecordingAudio>();
        m_recorder = recorder.get();
        m_audio.setBackend(std::move(recorder));
    }

    eng::AudioEngine m_audio;
    eng::RecordingAudio* m_recorder = nullptr;
};

TEST_F(AudioTest, CallsReachTheBackendInOrder) {
    m_audio.playBackgroundMusic("indian.mp3");
    const unsigned steam = m_audio.playEffect("steam.mp3", true);
    m_audio.playEffect("click.mp3");
    const unsigned shower = m_audio.playEffect("shower.mp3", true, 1.0f, 0.0f, 0.5f);
    m_audio.stopEffect(steam);
    m_audio.pauseBackgroundMusic();
    m_audio.resumeBackgroundMusic();

    const auto& calls = m_recorder->calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].what, "playMusic");
    EXPECT_EQ(calls[0].file, "indian.mp3");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[3].value, 0.5f);
    EXPECT_EQ(calls[3].id, shower);
    EXPECT_EQ(calls[4].what, "stopEffect");
    EXPECT_EQ(calls[4].id, steam);
    EXPECT_EQ(calls[6].what, "resumeMusic");
    EXPECT_EQ(m_recorder->effectFiles(),
              (std::vector<std::string>{"steam.mp3", "click.mp3", "shower.mp3"}));
    EXPECT_EQ(m_recorder->loopingEffectsPlaying(), std::vector<std::string>{"shower.mp3"});
    m_audio.stopAllEffects();
    EXPECT_TRUE(m_recorder->loopingEffectsPlaying().empty());
}

TEST_F(AudioTest, VolumesAreClampedToZeroToOne) {
    const float cases[][2] = {{0.1f, 0.1f}, {-0.5f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}, {1.0f, 1.0f}};
    for (const auto& [given, expected] : cases) {
        m_recorder->clear();
        m_audio.setBackgroundMusicVolume(given);
        m_audio.setEffectsVolume(given);
        EXPECT_EQ(m_audio.backgroundMusicVolume(), expected) << given;
        EXPECT_EQ(m_audio.effectsVolume(), expected) << given;
        ASSERT_EQ(m_recorder->calls().size(), 2u);
        EXPECT_EQ(m_recorder->calls()[0].what, "setMusicVolume");
        EXPECT_EQ(m_recorder->calls()[0].value, expected);
        EXPECT_EQ(m_recorder->calls()[1].value, expected);
    }
}

TEST_F(AudioTest, ANewBackendIsToldOnlyTheVolumesThatDifferFromFull) {
    m_audio.setBackgroundMusicVolume(0.1f);
    auto next = std::make_unique<eng::RecordingAudio>();
    const eng::RecordingAudio* recorder = next.get();
    m_audio.setBackend(std::move(next));
    ASSERT_EQ(recorder->calls().size(), 1u);
    EXPECT_EQ(recorder->calls()[0].what, "setMusicVolume");
    EXPECT_EQ(recorder->calls()[0].value, 0.1f);
}

// A short silent PCM WAV, so the mixer has something real to decode.
std::string wavBytes() {
    const std::uint32_t samples = 4410;
    const std::uint32_t dataSize = samples * 2;
    std::string bytes;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto u16 = [&](std::uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    };
    bytes += "RIFF";
    u32(36 + dataSize);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(dataSize);
    bytes.append(dataSize, '\0');
    return bytes;
}

class MixerAudioTest : public ServicesTest {
protected:
    MixerAudioTest() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_previousRoot = eng::assetRoot();
        eng::setAssetRoot(dir());
        // WAV content under an .mp3 name: the decoder must follow the content.
        writeText("tone.mp3", wavBytes());
    }
    ~MixerAudioTest() override { eng::setAssetRoot(m_previousRoot); }

    std::string m_previousRoot;
};

TEST_F(MixerAudioTest, PlaysByContentMapsVolumesAndResumes) {
    auto mixer = eng::makeMixerAudio();
    if (!Mix_QuerySpec(nullptr, nullptr, nullptr)) GTEST_SKIP() << "no audio device here";
    mixer->playMusic("tone.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    mixer->setMusicVolume(0.1f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 13);
    mixer->pauseMusic();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    mixer->resumeMusic();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    mixer->stopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    mixer->setEffectsVolume(0.5f);
    const unsigned id = mixer->playEffect("tone.mp3", true, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(Mix_Playing(-1), 1);
    // The channel that took the effect plays it at the effect volume, not at full volume.
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
        if (Mix_Playing(channel)) {
            EXPECT_EQ(Mix_Volume(channel, -1), 64);
        }
    }
    mixer->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// With sound off nothing may be heard, not even the first samples of an effect: its channel
// has its volume before it starts, also the channels the mixer adds once all are busy.
TEST_F(MixerAudioTest, EveryEffectStartsAtItsVolumeAlsoOnChannelsAddedAsTheMixerGrows) {
    auto mixer = eng::makeMixerAudio();
    if (!Mix_QuerySpec(nullptr, nullptr, nullptr)) GTEST_SKIP() << "no audio device here";
    std::vector<std::pair<int, int>> started;  // channel, its volume as the effect starts
    eng::setMixerEffectStartHook(
        [&started](int channel) { started.emplace_back(channel, Mix_Volume(channel, -1)); });
    struct Case {
        float effectsVolume, gain;
        int mixerVolume;
    };
    const Case cases[] = {{0.0f, 1.0f, 0}, {0.5f, 1.0f, 64}, {1.0f, 0.5f, 64}, {0.0f, 0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effectsVolume);
        started.clear();
        const int channelsBefore = Mix_AllocateChannels(-1);
        mixer->setEffectsVolume(c.effectsVolume);
        // Looping, so every channel stays busy and the mixer has to grow.
        for (int i = 0; i < channelsBefore + 4; ++i) {
            EXPECT_NE(mixer->playEffect("tone.mp3", true, 1.0f, 0.0f, c.gain), 0u);
        }
        ASSERT_EQ(started.size(), std::size_t(channelsBefore + 4));
        for (const auto& [channel, volume] : started) {
            EXPECT_EQ(volume, c.mixerVolume) << "channel " << channel;
        }
        EXPECT_GT(started.back().first, channelsBefore - 1) << "a channel the mixer added";
        mixer->stopAllEffects();
    }
    eng::setMixerEffectStartHook({});
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(MixerAudioTest, AMissingFileWarnsOnceAndPlaysNothing) {
    auto mixer = eng::makeMixerAudio();
    if (!Mix_QuerySpec(nullptr, nullptr, nullptr)) GTEST_SKIP() << "no audio device here";
    EXPECT_EQ(mixer->playEffect("missing.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(mixer->playEffect("missing.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
    mixer->playMusic("missing.mp3", true);
    mixer->resumeMusic();
    EXPECT_EQ(m_log.size(), 2u);  // one for the effect, one for the music
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

}  // namespace
