#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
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

TEST_F(AudioTest, PausingForTheBackgroundResumesOnlyWhatWasPlaying) {
    enum class Music { None, Playing, PausedByTheGame, Stopped };
    struct Case {
        const char* name;
        Music before;
        /// Nothing of the game runs while it is away on a phone, but a host may still call.
        bool stoppedWhileAway;
        std::vector<std::string> calls;  ///< from the pause on
    };
    const Case cases[] = {
        {"music playing",
         Music::Playing,
         false,
         {"pauseMusic", "pauseEffects", "resumeEffects", "resumeMusic"}},
        {"no music yet", Music::None, false, {"pauseEffects", "resumeEffects"}},
        {"music the game paused", Music::PausedByTheGame, false, {"pauseEffects", "resumeEffects"}},
        {"music stopped", Music::Stopped, false, {"pauseEffects", "resumeEffects"}},
        {"music stopped while away",
         Music::Playing,
         true,
         {"pauseMusic", "pauseEffects", "stopMusic", "resumeEffects"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::AudioEngine audio;
        auto recorder = std::make_unique<eng::RecordingAudio>();
        eng::RecordingAudio* device = recorder.get();
        audio.setBackend(std::move(recorder));
        if (c.before != Music::None) audio.playBackgroundMusic("indian.mp3");
        if (c.before == Music::PausedByTheGame) audio.pauseBackgroundMusic();
        if (c.before == Music::Stopped) audio.stopBackgroundMusic();
        device->clear();

        audio.pauseAll();
        audio.pauseAll();
        EXPECT_TRUE(audio.isPausedForBackground());
        if (c.stoppedWhileAway) audio.stopBackgroundMusic();
        audio.resumeAll();
        audio.resumeAll();
        EXPECT_FALSE(audio.isPausedForBackground());
        std::vector<std::string> seen;
        for (const Call& call : device->calls()) seen.push_back(call.what);
        EXPECT_EQ(seen, c.calls);
    }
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

// What a WAV file's header states; the defaults make a short silent PCM sound.
struct WavShape {
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::uint16_t blockAlign = 2;
    std::uint32_t formatBytes = 16;
    std::uint32_t dataBytes = 8820;
    std::uint32_t claimedDataBytes = 0;  ///< what the data chunk says; 0: the truth
    bool hasData = true;
};

// Little-endian WAV or big-endian AIFF fields, appended to a byte string.
struct Fields {
    std::string bytes;
    bool bigEndian = false;
    void tag(const char* four) { bytes.append(four, 4); }
    void u(std::uint64_t v, int count) {
        for (int i = 0; i < count; ++i) {
            const int shift = 8 * (bigEndian ? count - 1 - i : i);
            bytes += static_cast<char>((v >> shift) & 0xFF);
        }
    }
};

std::string wavBytes(const WavShape& shape = {}) {
    Fields f;
    f.tag("RIFF");
    f.u(36 + shape.dataBytes, 4);
    f.tag("WAVE");
    f.tag("fmt ");
    f.u(shape.formatBytes, 4);
    const std::size_t formatStart = f.bytes.size();
    f.u(1, 2);  // PCM
    f.u(shape.channels, 2);
    f.u(shape.rate, 4);
    f.u(shape.rate * shape.blockAlign, 4);
    f.u(shape.blockAlign, 2);
    f.u(shape.bits, 2);
    f.bytes.resize(formatStart + shape.formatBytes);
    if (shape.hasData) {
        f.tag("data");
        f.u(shape.claimedDataBytes ? shape.claimedDataBytes : shape.dataBytes, 4);
        f.bytes.append(shape.dataBytes, '\0');
    }
    return f.bytes;
}

// An AIFF file stating `channels`, at 44.1 kHz, of 16-bit samples in `soundBytes`.
std::string aiffBytes(std::uint16_t channels, std::uint32_t soundBytes = 200) {
    Fields f{{}, true};
    f.tag("FORM");
    f.u(4 + 26 + 8 + 8 + soundBytes, 4);
    f.tag("AIFF");
    f.tag("COMM");
    f.u(18, 4);
    f.u(channels, 2);
    f.u(soundBytes / 2 / std::max<std::uint32_t>(channels, 1), 4);  // frames
    f.u(16, 2);
    f.u(0x400E, 2);  // 44100 as an 80-bit float: exponent, then the mantissa
    f.u(0xAC44000000000000ull, 8);
    f.tag("SSND");
    f.u(8 + soundBytes, 4);
    f.u(0, 8);
    f.bytes.append(soundBytes, '\0');
    return f.bytes;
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
    // Away in the background the effect holds where it is and then goes on. The mixer marks
    // a paused channel with the tick it paused at, so one paused at tick 0 reads as playing.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    mixer->pauseEffects();
    EXPECT_EQ(Mix_Paused(-1), 1);
    mixer->resumeEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(-1), 1);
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

// Each says why in its one line per use: a folder used to be "9223372036854775807 bytes
// long" as an effect, and as music the mixer "Couldn't read first 12 bytes".
TEST_F(MixerAudioTest, AMissingFileOrAFolderInItsPlaceWarnsOnceWithWhyAndPlaysNothing) {
    auto mixer = eng::makeMixerAudio();
    if (!Mix_QuerySpec(nullptr, nullptr, nullptr)) GTEST_SKIP() << "no audio device here";
    std::filesystem::create_directories(file("folder.mp3/inside"));
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {{"missing.mp3", "missing.mp3"},
                          {"folder.mp3", ": it is a folder, not a file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_log.clear();
        EXPECT_EQ(mixer->playEffect(c.file, false, 1.0f, 0.0f, 1.0f), 0u);
        EXPECT_EQ(mixer->playEffect(c.file, false, 1.0f, 0.0f, 1.0f), 0u);
        mixer->playMusic(c.file, true);
        mixer->resumeMusic();
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        ASSERT_EQ(m_log.size(), 2u);  // one for the effect, one for the music
        for (const char* use : {"cannot load the sound ", "cannot open the music file "}) {
            EXPECT_EQ(linesMentioning(use + file(c.file)), 1) << m_log[0] << "\n" << m_log[1];
        }
        EXPECT_EQ(linesMentioning(c.reason), 2) << m_log[0] << "\n" << m_log[1];
    }
}

// Sound files whose headers would upset the mixer are refused before it sees them: one
// line per use (music, effect) naming the file and what is wrong, nothing plays, no crash.
TEST_F(MixerAudioTest, HostileSoundFilesAreRefusedWithTheirReasonBeforeTheMixerSeesThem) {
    auto mixer = eng::makeMixerAudio();
    if (!Mix_QuerySpec(nullptr, nullptr, nullptr)) GTEST_SKIP() << "no audio device here";
    const auto wav = [](auto change) {
        WavShape shape;
        change(shape);
        return wavBytes(shape);
    };
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
        bool playsAsMusic;
    };
    const Case cases[] = {
        {"no_channels.mp3", wav([](WavShape& s) { s.channels = 0; }), "0 channels", false},
        {"nine_channels.mp3", wav([](WavShape& s) { s.channels = 9; }), "9 channels", false},
        {"rate_zero.mp3", wav([](WavShape& s) { s.rate = 0; }), "rate of 0 Hz", false},
        {"rate_low.mp3", wav([](WavShape& s) { s.rate = 1000; }), "rate of 1000 Hz", false},
        {"no_bits.mp3", wav([](WavShape& s) { s.bits = 0; }), "0-bit samples", false},
        {"no_block.mp3", wav([](WavShape& s) { s.blockAlign = 0; }), "blocks of 0 bytes", false},
        {"claims_4gb.mp3", wav([](WavShape& s) {
             s.dataBytes = 1000;
             s.claimedDataBytes = 0xFFFFFFFFu;
         }),
         "claims 4294967295 bytes but the file holds 1000", false},
        // SDL reads a WAV without its RIFF header too, from "WAVE" on.
        {"no_riff.mp3", wav([](WavShape& s) { s.claimedDataBytes = 0x8A000000u; }).substr(8),
         "claims 2315255808 bytes", false},
        {"no_data.mp3", wav([](WavShape& s) { s.hasData = false; }), "no \"data\" chunk", false},
        {"short_format.mp3", wav([](WavShape& s) { s.formatBytes = 8; }), "8 bytes long", false},
        {"aiff_no_channels.mp3", aiffBytes(0), "0 channels", false},
        // No sample: it used to load, then log a warning at every play.
        {"empty_data.mp3", wav([](WavShape& s) { s.dataBytes = 0; }),
         "\"data\" chunk holds no sound", false},
        {"half_a_sample.mp3", wav([](WavShape& s) { s.dataBytes = 1; }),
         "\"data\" chunk holds no sound", false},
        {"aiff_empty.mp3", aiffBytes(1, 0), "\"SSND\" chunk holds no sound", false},
        // Effects are decoded whole; music is streamed and may be long.
        {"long_effect.mp3", wav([](WavShape& s) { s.dataBytes = (16u << 20) + 2; }),
         "at most 16777216 are decoded", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_log.clear();
        writeText(c.file, c.bytes);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(mixer->playEffect(c.file, false, 1.0f, 0.0f, 1.0f), 0u);
            mixer->playMusic(c.file, true);
            mixer->resumeMusic();
        }
        EXPECT_EQ(Mix_PlayingMusic(), c.playsAsMusic ? 1 : 0);
        mixer->stopMusic();
        const int uses = c.playsAsMusic ? 1 : 2;
        EXPECT_EQ(linesMentioning(c.file), uses) << m_log.front();
        EXPECT_EQ(linesMentioning(c.reason), uses) << m_log.front();
    }
    // The checks pass what the mixer plays.
    m_log.clear();
    writeText("aiff.mp3", aiffBytes(2));
    mixer->playMusic("aiff.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_NE(mixer->playEffect("aiff.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

}  // namespace
