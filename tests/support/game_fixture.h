#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/scene/image_node.h"
#include "engine/scene/layer.h"
#include "game/host_boot.h"
#include "support/recording_host.h"

/// Boots the game exactly as a host does — headless, with a recording host and recording
/// audio, a temporary writable directory, a seeded random source and a manual clock — and
/// drives it with real touches through the engine's dispatcher.
class GameTest : public ::testing::Test {
protected:
    struct Boot {
        std::string language = "en";
        std::uint64_t seed = 1;
        /// Lines written to the key-value store file before boot ("key=value\n...").
        std::string storedSettings{};
        bool hostCreatesView = true;
        /// The host's grown-ups' gate (HostSettings).
        bool grownUpsGate = false;
        /// The asset folder; empty: the build's pack.
        std::string assets{};
    };

    GameTest();
    ~GameTest() override;

    /// Boots the game (SetUp does not; each test calls boot, or bootToMainMenu and friends).
    void boot(const Boot& settings);
    void boot() { boot(Boot{}); }

    // --- time and input (design units, origin bottom left, as the player touches) ---------
    void advance(double seconds);
    void frame() { advance(1.0 / 60.0); }
    /// A finger touches, moves or lifts (finger 0 unless named: each is a touch of its own).
    void down(float x, float y, int finger = 0);
    void move(float x, float y, int finger = 0);
    void up(float x, float y, int finger = 0);
    /// Down, one frame, up, one frame.
    void tap(float x, float y);
    void tap(eng::Vec2 p) { tap(p.x, p.y); }
    /// Taps the centre of `node` where it is drawn on the window (of a button, the middle of
    /// the part its picture draws).
    void tapDrawn(const eng::Node* node);
    void drag(eng::Vec2 from, eng::Vec2 to, int steps = 10, double seconds = 0.3);
    void back();
    void background();
    void foreground();
    /// Runs a replay script given as text.
    void replay(const std::string& script);
    /// Plays the game's named step `name` ("open the makeup tile"), as `step NAME` does.
    void step(const std::string& name) { replay("step " + name + "\n"); }
    /// Runs a replay script file piece by piece: each "# expect: WHAT" line ends a piece, and
    /// `check(WHAT)` runs after it, so a test checks the visit where the script says. Returns
    /// the number of checks run (0 with a failure when the file cannot be read).
    int replayChecked(const std::string& path,
                      const std::function<void(const std::string& expectation)>& check);
    /// The same with one check per expectation; an expectation without one fails.
    int replayChecked(const std::string& path,
                      const std::map<std::string, std::function<void()>>& checks);
    /// Runs a replay script file up to its "# expect: <expectation>" line and stops there;
    /// false (with a failure) when the file has no such line.
    bool replayUntil(const std::string& path, const std::string& expectation);

    // --- what the player and the host see -------------------------------------------------
    eng::Engine& engine() { return m_host->engine(); }
    eng::Scene* scene() { return engine().runningScene(); }
    /// The running scene's screen, if it is a T.
    template <class T>
    T* screen() {
        auto* s = scene();
        if (!s || s->children().empty()) return nullptr;
        return dynamic_cast<T*>(s->children().front().get());
    }
    /// The running screen's child of type T (an overlay, such as its settings panel), if it
    /// shows one.
    template <class T>
    T* overlay() {
        auto* s = scene();
        if (!s || s->children().empty()) return nullptr;
        for (const auto& child : s->children().front()->children()) {
            if (auto* found = dynamic_cast<T*>(child.get())) return found;
        }
        return nullptr;
    }
    /// Where the centre of `node` is drawn, in window design units.
    static eng::Vec2 drawnCentre(const eng::Node* node);
    /// Where a tap on `node` lands as tapDrawn makes it (of a button, the middle of the part
    /// its picture draws).
    static eng::Vec2 drawnPoint(const eng::Node* node);

    const std::vector<std::string>& logLines() const { return m_log; }
    int logCount(const std::string& line) const;
    bool logged(const std::string& line) const { return logCount(line) > 0; }
    void clearLog() { m_log.clear(); }

    bridge::RecordingHost& host() { return *m_recordingHost; }
    int hostCount(const std::string& method) const;
    eng::RecordingAudio& audio() { return *m_audio; }
    int effectCount(const std::string& file) const;

    const std::string& dataDir() const { return m_dataDir; }
    /// Every image node under `root` (depth first) showing the asset `file`.
    static std::vector<eng::ImageNode*> imagesShowing(eng::Node* root, const std::string& file);

    eng::ReplayDriver& driver() { return m_host->driver(); }
    /// Whether each frame first waits for the saves under way, as a replay's does (on unless
    /// switched off); off, a save takes the time it takes on its thread while frames go on.
    void waitForSaves(bool wait) { m_host->driver().setWaitsForSaves(wait); }

private:
    /// Plays a script file piece by piece; after each piece `reached(WHAT)` says whether to
    /// go on. The rest after the last "# expect:" line plays when every piece went on.
    void replayPieces(const std::string& path,
                      const std::function<bool(const std::string& expectation)>& reached);

    std::unique_ptr<GameHost> m_host;
    bridge::RecordingHost* m_recordingHost = nullptr;
    eng::RecordingAudio* m_audio = nullptr;
    std::vector<std::string> m_log;
    int m_sink = -1;
    std::string m_dataDir;
};
