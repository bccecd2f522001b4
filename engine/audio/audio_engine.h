#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// What a sound device does; the audio engine forwards to one of these.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void resumeMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void stopMusic() = 0;
    /// Returns an effect id (0 when nothing plays). A file already played is found again
    /// without building a string.
    virtual unsigned playEffect(std::string_view file, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    /// Holds every playing effect where it is; resumeEffects goes on from there.
    virtual void pauseEffects() = 0;
    virtual void resumeEffects() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

/// Looping background music and sound effects. File names are asset names.
///
/// A looping effect plays until it is stopped, so it is tied to the scene that started it: the
/// engine calls stopLoopingEffects when that scene is left, or a tool's sound would play on in
/// the next screen. One-shot effects end by themselves and may finish.
class AudioEngine {
public:
    /// Starts with a silent backend until setBackend is called.
    AudioEngine();
    ~AudioEngine();

    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *m_backend; }

    /// Starts the music; while the assets are still arriving and its file has not come, it
    /// starts once the file is here (playArrivedMusic).
    void playBackgroundMusic(const std::string& file, bool loop = true);
    /// Starts the music that waited for its file, once it has come (the engine asks each frame
    /// while one waits).
    void playArrivedMusic();
    bool awaitsMusic() const { return !m_awaitedMusic.empty(); }
    void resumeBackgroundMusic();
    void pauseBackgroundMusic();
    void stopBackgroundMusic();
    /// Plays an effect; one whose file is still on its way is not heard (returns 0).
    unsigned playEffect(std::string_view file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    /// Stops the looping effects started since the last call (engine use: a scene is left).
    void stopLoopingEffects();
    /// Pauses the music and every effect while the application is away; resumeAll brings back
    /// what was playing then (music the game had paused or stopped stays so). A second pauseAll
    /// before resumeAll changes nothing. Engine use: Engine::enterBackground.
    void pauseAll();
    void resumeAll();
    bool isPausedForBackground() const { return m_pausedAll; }
    /// Volumes 0..1 (clamped).
    void setBackgroundMusicVolume(float volume);
    void setEffectsVolume(float volume);
    float backgroundMusicVolume() const { return m_musicVolume; }
    float effectsVolume() const { return m_effectsVolume; }

private:
    enum class Music { None, Playing, Paused };

    std::unique_ptr<AudioBackend> m_backend;
    /// Ids of the looping effects still playing; it keeps its capacity, so starting a tool's
    /// sound in a touch frame allocates nothing once a few have played.
    std::vector<unsigned> m_loops;
    Music m_music = Music::None;
    /// The music asked for before its file arrived, and whether it loops.
    std::string m_awaitedMusic;
    bool m_awaitedLoop = true;
    bool m_pausedAll = false;
    bool m_musicPausedForBackground = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

/// A backend that does nothing (no audio device).
std::unique_ptr<AudioBackend> makeSilentAudio();
/// The SDL2_mixer backend; falls back to a silent backend (with one log line) when no audio
/// device can be opened. An effect's channel has its volume before the effect starts, so
/// nothing is heard at full volume while sound is off, on new channels neither.
std::unique_ptr<AudioBackend> makeMixerAudio();
/// For tests: called by the SDL2_mixer backend just before it starts an effect on `channel`
/// (SDL_mixer's channel number); an empty function removes the hook.
void setMixerEffectStartHook(std::function<void(int channel)> hook);

/// A backend for tests that records every call in order.
class RecordingAudio : public AudioBackend {
public:
    struct Call {
        std::string what;  ///< "playMusic", "resumeMusic", "pauseMusic", "stopMusic",
                           ///< "playEffect", "stopEffect", "stopAllEffects", "pauseEffects",
                           ///< "resumeEffects", "setMusicVolume", "setEffectsVolume"
        std::string file;
        bool loop = false;
        float value = 0.0f;  ///< volume for the volume calls, gain for effects
        unsigned id = 0;
    };

    void playMusic(const std::string& file, bool loop) override;
    void resumeMusic() override;
    void pauseMusic() override;
    void stopMusic() override;
    unsigned playEffect(std::string_view file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseEffects() override;
    void resumeEffects() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    const std::vector<Call>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    /// The files of every playEffect call, in order.
    std::vector<std::string> effectFiles() const;
    /// Looping effects started and not stopped since.
    std::vector<std::string> loopingEffectsPlaying() const;
    /// Whether the calls so far leave the effects paused, and the music paused.
    bool effectsPaused() const;
    bool musicPaused() const;

private:
    std::vector<Call> m_calls;
    unsigned m_nextId = 1;
};

}  // namespace eng
