/*
 * Keeps what the game wants of its music, looping effects and volumes, and forwards the resulting
 * calls to the backend in use. Music whose file has not arrived is remembered until
 * playArrivedMusic finds it, which then applies any pause made meanwhile. The game's own pause and
 * the application's are held in separate fields, so resumeAll brings back only music the game
 * still wants. RecordingAudio logs the calls it gets and answers its questions by reading that
 * log.
 */
#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/platform/files.h"

namespace eng {
namespace {

// NaN is caught first because std::clamp would hand it back unchanged; it becomes silence.
// Otherwise 1.5 gives 1 and -0.2 gives 0.
float clampVolume(float volume) {
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

// Lets the engine call its backend without asking whether there is a device. Its playEffect
// returns 0, the id for "nothing plays", so no loop of its own is listed in m_loops.
class SilentAudio : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override {}
    void resumeMusic() override {}
    void pauseMusic() override {}
    void stopMusic() override {}
    unsigned playEffect(std::string_view, bool, float, float, float) override { return 0; }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void pauseEffects() override {}
    void resumeEffects() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentAudio() {
    return std::make_unique<SilentAudio>();
}

AudioEngine::AudioEngine() : m_backend(makeSilentAudio()) {}

AudioEngine::~AudioEngine() = default;

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // A null argument selects the silent backend, so m_backend can be dereferenced everywhere.
    // Music the old backend was playing is not started again on the new one.
    m_backend = backend ? std::move(backend) : makeSilentAudio();
    // Every backend starts at full volume, so only a volume changed before it came needs telling.
    if (m_musicVolume != 1.0f) m_backend->setMusicVolume(m_musicVolume);
    if (m_effectsVolume != 1.0f) m_backend->setEffectsVolume(m_effectsVolume);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    // Set before the file check, so music still waiting counts as playing: a pause made meanwhile
    // changes this state, and playArrivedMusic reads it.
    m_music = Music::Playing;
    if (!assetHere(file)) {
        m_awaitedMusic = file;
        m_awaitedLoop = loop;
        return;
    }
    // A request that can start now replaces one still waiting, which would otherwise cut in when
    // its file came.
    m_awaitedMusic.clear();
    m_backend->playMusic(file, loop);
}

void AudioEngine::playArrivedMusic() {
    if (m_awaitedMusic.empty() || !assetHere(m_awaitedMusic)) return;
    // Emptying the name first makes awaitsMusic() false, so the file is started once only.
    const std::string file = std::exchange(m_awaitedMusic, {});
    if (m_music == Music::None) return;
    m_backend->playMusic(file, m_awaitedLoop);
    // It comes in as the game and the application left the music meanwhile.
    if (m_music == Music::Paused || m_pausedAll) m_backend->pauseMusic();
    // Music asked for after pauseAll was not counted there; without this flag resumeAll would
    // leave it paused.
    if (m_pausedAll && m_music == Music::Playing) m_musicPausedForBackground = true;
}

void AudioEngine::resumeBackgroundMusic() {
    // Only a pause is undone: after a stop the state stays None, though the backend still gets the
    // call.
    if (m_music == Music::Paused) m_music = Music::Playing;
    m_backend->resumeMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    if (m_music == Music::Playing) m_music = Music::Paused;
    m_backend->pauseMusic();
}

void AudioEngine::stopBackgroundMusic() {
    m_music = Music::None;
    m_awaitedMusic.clear();
    m_backend->stopMusic();
}

unsigned AudioEngine::playEffect(std::string_view file, bool loop, float pitch, float pan,
                                 float gain) {
    if (!assetHere(file)) return 0;
    // A NaN pan plays in the centre and a NaN gain plays silently; pitch is passed on as it is.
    const unsigned id = m_backend->playEffect(file, loop, pitch,
                                              std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f),
                                              clampVolume(gain));
    // Only loops that really started are listed. One-shots are left out because nothing here hears
    // of their end, so their ids would pile up.
    if (loop && id != 0) m_loops.push_back(id);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    // Erases nothing when the id belongs to a one-shot, so either kind of id may be passed.
    std::erase(m_loops, id);
    m_backend->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    m_loops.clear();
    m_backend->stopAllEffects();
}

void AudioEngine::stopLoopingEffects() {
    // Stopped one by one, since the backend's stopAllEffects would also cut off one-shots.
    for (const unsigned id : m_loops) m_backend->stopEffect(id);
    m_loops.clear();
}

void AudioEngine::pauseAll() {
    if (m_pausedAll) return;
    m_pausedAll = true;
    // m_music is left as it is: it holds what the game wants, while this flag holds whether the
    // application's pause silenced it.
    m_musicPausedForBackground = m_music == Music::Playing;
    if (m_musicPausedForBackground) m_backend->pauseMusic();
    m_backend->pauseEffects();
}

void AudioEngine::resumeAll() {
    if (!m_pausedAll) return;
    m_pausedAll = false;
    m_backend->resumeEffects();
    // Music that the game paused or stopped meanwhile stays as the game left it.
    if (m_musicPausedForBackground && m_music == Music::Playing) m_backend->resumeMusic();
    m_musicPausedForBackground = false;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // The clamped value is kept so that setBackend can pass it to a backend set later.
    m_musicVolume = clampVolume(volume);
    m_backend->setMusicVolume(m_musicVolume);
}

void AudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    m_calls.push_back({"playMusic", file, loop, 0.0f, 0});
}

void RecordingAudio::resumeMusic() {
    m_calls.push_back({"resumeMusic", {}, false, 0.0f, 0});
}

void RecordingAudio::pauseMusic() {
    m_calls.push_back({"pauseMusic", {}, false, 0.0f, 0});
}

void RecordingAudio::stopMusic() {
    m_calls.push_back({"stopMusic", {}, false, 0.0f, 0});
}

unsigned RecordingAudio::playEffect(std::string_view file, bool loop, float, float, float gain) {
    // Ids count from 1 because 0 means that nothing plays. Pitch and pan are not recorded.
    const unsigned id = m_nextId++;
    m_calls.push_back({"playEffect", std::string(file), loop, gain, id});
    return id;
}

void RecordingAudio::stopEffect(unsigned id) {
    m_calls.push_back({"stopEffect", {}, false, 0.0f, id});
}

void RecordingAudio::stopAllEffects() {
    m_calls.push_back({"stopAllEffects", {}, false, 0.0f, 0});
}

void RecordingAudio::pauseEffects() {
    m_calls.push_back({"pauseEffects", {}, false, 0.0f, 0});
}

void RecordingAudio::resumeEffects() {
    m_calls.push_back({"resumeEffects", {}, false, 0.0f, 0});
}

void RecordingAudio::setMusicVolume(float volume) {
    m_calls.push_back({"setMusicVolume", {}, false, volume, 0});
}

void RecordingAudio::setEffectsVolume(float volume) {
    m_calls.push_back({"setEffectsVolume", {}, false, volume, 0});
}

std::vector<std::string> RecordingAudio::effectFiles() const {
    std::vector<std::string> files;
    for (const Call& call : m_calls) {
        if (call.what == "playEffect") files.push_back(call.file);
    }
    return files;
}

// Replays the log from the start: loops 1 and 2 started, then stopEffect(1), leaves the file of
// loop 2. Files come out in the order their loops started, and a file looping twice is listed
// twice.
std::vector<std::string> RecordingAudio::loopingEffectsPlaying() const {
    std::vector<std::pair<unsigned, std::string>> playing;
    for (const Call& call : m_calls) {
        if (call.what == "playEffect" && call.loop) {
            playing.emplace_back(call.id, call.file);
        } else if (call.what == "stopEffect") {
            std::erase_if(playing, [&](const auto& entry) { return entry.first == call.id; });
        } else if (call.what == "stopAllEffects") {
            playing.clear();
        }
    }
    std::vector<std::string> files;
    for (auto& entry : playing) files.push_back(std::move(entry.second));
    return files;
}

namespace {

// Whether a call named `pause` comes after every call that ends a pause.
bool lastWasPause(const std::vector<RecordingAudio::Call>& calls, std::string_view pause,
                  std::initializer_list<std::string_view> ends) {
    // Read from the newest call back, so the first match decides: pause, resume, pause gives true.
    // A log with neither kind of call means not paused.
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        if (call->what == pause) return true;
        if (std::find(ends.begin(), ends.end(), call->what) != ends.end()) return false;
    }
    return false;
}

}  // namespace

bool RecordingAudio::effectsPaused() const {
    return lastWasPause(m_calls, "pauseEffects", {"resumeEffects"});
}

// Starting or stopping music also ends its pause, so pauseMusic followed by playMusic gives false.
bool RecordingAudio::musicPaused() const {
    return lastWasPause(m_calls, "pauseMusic", {"resumeMusic", "playMusic", "stopMusic"});
}

}  // namespace eng
