/*
 * Plays music and effects through SDL2_mixer, or hands back the silent backend when no device
 * opens. Either kind of file is opened as a stream and checked before the mixer decodes it.
 * Decoded effects are cached by name and play on a free channel, whose slot in m_channels keeps
 * the id and gain that later stops and volume changes need. Music is loaded anew at each start,
 * and its name is kept so that a resume can start it again. The device must be open before a
 * MixerAudio is made; its destructor closes it.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/sound_file.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {
namespace {

constexpr int kInitialChannels = 16;

// The one hook shared by all backends, made on first use; setMixerEffectStartHook assigns through
// the returned reference.
std::function<void(int)>& effectStartHook() {
    static std::function<void(int)> hook;
    return hook;
}

// Adding 0.5 rounds to the nearest step of 0 to 128: 0.7 gives 89.6, then 90.1, so 90 where plain
// truncation would give 89.
int toMixerVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// SDL2_mixer: music streamed from a file, effects decoded once and cached per file.
class MixerAudio : public AudioBackend {
public:
    explicit MixerAudio(bool ownsAudioSubsystem) : m_ownsAudioSubsystem(ownsAudioSubsystem) {
        Mix_AllocateChannels(kInitialChannels);
        // A slot's index is its mixer channel number, so this list and the mixer's channel count
        // must change together.
        m_channels.assign(kInitialChannels, Channel{});
        // Mix_OpenAudio leaves everything at full volume; say so explicitly all the same.
        Mix_VolumeMusic(MIX_MAX_VOLUME);
        Mix_Volume(-1, MIX_MAX_VOLUME);
    }

    ~MixerAudio() override {
        // Playback stops before the sounds it reads are freed, and the device closes after that.
        // The audio subsystem is shut down only if makeMixerAudio started it.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (m_music) Mix_FreeMusic(m_music);
        for (auto& [file, chunk] : m_effects) {
            // A null entry is a file that failed to load.
            if (chunk) Mix_FreeChunk(chunk);
        }
        Mix_CloseAudio();
        Mix_Quit();
        if (m_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playMusic(const std::string& file, bool loop) override {
        // Kept even if the start fails, so resumeMusic can try again.
        m_requestedMusic = file;
        m_requestedLoop = loop;
        startMusic();
    }

    void resumeMusic() override {
        // Paused music goes on from where it was; requested music that is not playing at all, as
        // after a failed load, starts from its beginning.
        if (Mix_PausedMusic()) {
            Mix_ResumeMusic();
        } else if (!Mix_PlayingMusic() && !m_requestedMusic.empty()) {
            startMusic();
        }
    }

    void pauseMusic() override { Mix_PauseMusic(); }

    void stopMusic() override {
        Mix_HaltMusic();
        // Without this a later resumeMusic would start the stopped music again.
        m_requestedMusic.clear();
    }

    unsigned playEffect(std::string_view file, bool loop, float, float pan, float gain) override {
        Mix_Chunk* chunk = effect(file);
        if (!chunk) return 0;
        int channel = Mix_GroupAvailable(-1);
        if (channel < 0) {
            // Every channel is busy: grow rather than drop the sound.
            const int count = static_cast<int>(m_channels.size());
            // Doubling turns 16 channels into 32, and the slots grow with them so that every
            // channel number stays a valid index.
            Mix_AllocateChannels(count * 2);
            m_channels.resize(static_cast<std::size_t>(count) * 2);
            // New channels start at full volume; no sound may start on one before it is set.
            for (int added = count; added < count * 2; ++added) {
                Mix_Volume(added, toMixerVolume(m_effectsVolume));
            }
            channel = Mix_GroupAvailable(-1);
        }
        if (channel < 0) {
            logWarning("cannot play %.*s: no free sound channel", int(file.size()), file.data());
            return 0;
        }
        // Volume and panning first: a channel keeps the volume of its last sound, and the
        // mixer may play the first samples before the next call returns.
        Mix_Volume(channel, toMixerVolume(m_effectsVolume * gain));
        // One side stays at 255 while the other fades: pan 0.5 gives left 127, right 255, and pan
        // -1 gives 255 and 0. The centre gives 255 on both, which clears the panning of the
        // channel's last sound.
        const auto left = static_cast<Uint8>(pan <= 0.0f ? 255 : 255 * (1.0f - pan));
        const auto right = static_cast<Uint8>(pan >= 0.0f ? 255 : 255 * (1.0f + pan));
        Mix_SetPanning(channel, left, right);
        if (effectStartHook()) effectStartHook()(channel);
        // The last argument counts repeats after the first pass, so 0 plays once and -1 loops for
        // ever.
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            logWarning("cannot play %.*s: %s", int(file.size()), file.data(), Mix_GetError());
            return 0;
        }
        Channel& slot = m_channels[static_cast<std::size_t>(channel)];
        // The new id overwrites that of the channel's last sound, so a late stopEffect for that
        // one finds nothing and cannot cut this one off.
        slot.id = m_nextId++;
        slot.gain = gain;
        return slot.id;
    }

    void stopEffect(unsigned id) override {
        // Slots of stopped or unused channels hold id 0, so a search for 0 would match them.
        if (id == 0) return;
        for (std::size_t i = 0; i < m_channels.size(); ++i) {
            if (m_channels[i].id == id) {
                Mix_HaltChannel(static_cast<int>(i));
                m_channels[i].id = 0;
            }
        }
    }

    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        for (Channel& slot : m_channels) slot.id = 0;
    }

    void pauseEffects() override { Mix_Pause(-1); }
    void resumeEffects() override { Mix_Resume(-1); }

    void setMusicVolume(float volume) override { Mix_VolumeMusic(toMixerVolume(volume)); }

    void setEffectsVolume(float volume) override {
        m_effectsVolume = volume;
        for (std::size_t i = 0; i < m_channels.size(); ++i) {
            // Each sound keeps its own gain under the new volume: volume 0.5 with gain 0.5 is
            // 0.25, which the mixer gets as 32.
            Mix_Volume(static_cast<int>(i), toMixerVolume(volume * m_channels[i].gain));
        }
    }

private:
    struct Channel {
        unsigned id = 0;
        float gain = 1.0f;
    };

    void startMusic() {
        // The old music goes before the new file is tried, so a failed load leaves silence. The
        // pointer is nulled because the early returns below would otherwise leave it dangling for
        // the next free.
        Mix_HaltMusic();
        if (m_music) {
            Mix_FreeMusic(m_music);
            m_music = nullptr;
        }
        const std::string path = assetPath(m_requestedMusic);
        // From a stream, so the decoder is chosen by the content and not by the extension.
        std::string why;
        SDL_RWops* stream = openSoundFile(path, why);
        if (!stream) {
            // warnOnce takes its reason from SDL_GetError, so a reason found outside SDL is stored
            // there first.
            SDL_SetError("%s", why.c_str());
            warnOnce(path, "cannot open the music file");
            return;
        }
        // Checked first: the mixer's own reader divides by what a damaged header says.
        if (const auto problem = soundFileProblem(stream)) {
            // The mixer has not been given the stream yet, so it is closed here.
            SDL_RWclose(stream);
            SDL_SetError("%s", problem->c_str());
            warnOnce(path, "refusing the music file");
            return;
        }
        // The 1 hands the stream to the mixer, which closes it even when loading fails.
        // soundFileProblem has already put it back at its start.
        m_music = Mix_LoadMUS_RW(stream, 1);
        if (!m_music) {
            warnOnce(path, "cannot decode the music file");
            return;
        }
        // Unlike for channels, the number counts whole plays: 1 plays once, -1 loops for ever.
        if (Mix_PlayMusic(m_music, m_requestedLoop ? -1 : 1) != 0) {
            logWarning("cannot play the music %s: %s", path.c_str(), Mix_GetError());
        }
    }

    // The map's std::less<> lets a string_view be looked up directly, so a string is built only
    // the first time a name is asked for.
    Mix_Chunk* effect(std::string_view name) {
        const auto found = m_effects.find(name);
        if (found != m_effects.end()) return found->second;
        const std::string file(name);
        const std::string path = assetPath(file);
        std::string why;
        SDL_RWops* stream = openSoundFile(path, why);
        Mix_Chunk* chunk = nullptr;
        if (!stream) {
            logWarning("cannot load the sound %s: %s", path.c_str(), why.c_str());
        } else if (const auto problem = soundFileProblem(stream, kMaxEffectFileBytes)) {
            // Effects have a size limit because they are decoded whole into memory. A refused
            // stream is still owned here, whereas Mix_LoadWAV_RW closes the one it is given.
            SDL_RWclose(stream);
            logWarning("refusing the sound %s: %s", path.c_str(), problem->c_str());
        } else if (!(chunk = Mix_LoadWAV_RW(stream, 1))) {
            logWarning("cannot load the sound %s: %s", path.c_str(), Mix_GetError());
        } else if (chunk->alen == 0) {
            // Decoded to nothing (an Ogg or MP3 without a frame): it plays as the silence it is.
            Mix_FreeChunk(chunk);
            chunk = nullptr;
            logWarning("refusing the sound %s: it decodes to no sound", path.c_str());
        }
        // A failure is cached too, so a missing file is reported once and not retried per play.
        m_effects[file] = chunk;
        return chunk;
    }

    void warnOnce(const std::string& path, const char* what) {
        // insert reports whether the path is new, so a file that fails again at each resume is
        // logged once, even if the reason changes.
        if (m_warnedMusic.insert(path).second) {
            logWarning("%s %s: %s", what, path.c_str(), SDL_GetError());
        }
    }

    bool m_ownsAudioSubsystem = false;
    Mix_Music* m_music = nullptr;
    // Empty means that no music is wanted.
    std::string m_requestedMusic;
    bool m_requestedLoop = true;
    std::map<std::string, Mix_Chunk*, std::less<>> m_effects;
    std::set<std::string> m_warnedMusic;
    std::vector<Channel> m_channels;
    unsigned m_nextId = 1;
    float m_effectsVolume = 1.0f;
};

}  // namespace

void setMixerEffectStartHook(std::function<void(int channel)> hook) {
    effectStartHook() = std::move(hook);
}

std::unique_ptr<AudioBackend> makeMixerAudio() {
    bool ownsSubsystem = false;
    // An audio subsystem that was already running belongs to someone else and is left running at
    // the end.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("audio: no sound device (%s); playing silently", SDL_GetError());
            return makeSilentAudio();
        }
        ownsSubsystem = true;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Stereo at 44100 Hz with a buffer of 1024 sample frames, about 23 ms of sound.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open the sound device (%s); playing silently", Mix_GetError());
        // What was set up above is undone before the silent backend takes over, since no
        // MixerAudio will exist to do it.
        Mix_Quit();
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return makeSilentAudio();
    }
    return std::make_unique<MixerAudio>(ownsSubsystem);
}

}  // namespace eng
