/*
 * Runs the game inside a test and turns the test's gestures, scripts and questions into calls on
 * the running host. The constructor sets up the log sink and a temporary folder, boot builds the
 * host from them, and input, time and replays then go through that host's driver, so boot has to
 * come before any of these. What the game does comes back through the two recorders and the log
 * lines, which the count methods search. The wrappers around the recorders keep the recording
 * itself out of allocation counts.
 */
#include "support/game_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "engine/scene/button_menu.h"
#include "engine/scene/image_node.h"
#include "tools/allocation_counter/allocation_counter.h"

namespace fs = std::filesystem;

namespace {

// The test doubles keep what they are given in strings and lists. That is the double's work,
// not the game's, so a program that counts the game's allocations leaves it out.
template <class F>
auto uncounted(F&& work) {
    // The scope lasts until the return value has been built, so allocations made for the result
    // are left out as well.
    const allocation_counter::Uncounted scope;
    return work();
}

// Forwards each call unchanged to the recorder it owns; the wrapper exists so that the strings the
// recorder stores fall inside an uncounted scope.
class UncountedAudio final : public eng::AudioBackend {
public:
    eng::RecordingAudio& recording() { return m_recording; }
    void playMusic(const std::string& file, bool loop) override {
        uncounted([&] { m_recording.playMusic(file, loop); });
    }
    void resumeMusic() override {
        uncounted([&] { m_recording.resumeMusic(); });
    }
    void pauseMusic() override {
        uncounted([&] { m_recording.pauseMusic(); });
    }
    void stopMusic() override {
        uncounted([&] { m_recording.stopMusic(); });
    }
    unsigned playEffect(std::string_view file, bool loop, float pitch, float pan,
                        float gain) override {
        return uncounted([&] { return m_recording.playEffect(file, loop, pitch, pan, gain); });
    }
    void stopEffect(unsigned id) override {
        uncounted([&] { m_recording.stopEffect(id); });
    }
    void stopAllEffects() override {
        uncounted([&] { m_recording.stopAllEffects(); });
    }
    void pauseEffects() override {
        uncounted([&] { m_recording.pauseEffects(); });
    }
    void resumeEffects() override {
        uncounted([&] { m_recording.resumeEffects(); });
    }
    void setMusicVolume(float volume) override {
        uncounted([&] { m_recording.setMusicVolume(volume); });
    }
    void setEffectsVolume(float volume) override {
        uncounted([&] { m_recording.setEffectsVolume(volume); });
    }

private:
    eng::RecordingAudio m_recording;
};

// The same wrapping for host calls: the recorder's answer goes back to the game as it is, so a
// method the test has set missing still fails its lookup.
class UncountedHost final : public bridge::HostInterface {
public:
    bridge::RecordingHost& recording() { return m_recording; }
    bool callStatic(const char* className, const char* method, const char* signature,
                    std::optional<std::int64_t> argument) override {
        return uncounted(
            [&] { return m_recording.callStatic(className, method, signature, argument); });
    }

private:
    bridge::RecordingHost m_recording;
};

}  // namespace

GameTest::GameTest() {
    eng::Log::setStderrEnabled(false);
    // Added before any boot, so the lines logged while a host starts are kept too.
    m_sink = eng::Log::addSink(
        [this](std::string_view line) { uncounted([&] { m_log.emplace_back(line); }); });
    std::string pattern = (fs::temp_directory_path() / "miravelle-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself. The slash is added because file names are
    // appended directly, as in "store.txt"; if no folder could be made, the name stays empty.
    if (char* made = mkdtemp(pattern.data())) m_dataDir = std::string(made) + "/";
}

// The host goes first, while the sink, the log it fills and the data folder still exist. The sink
// holds a pointer to this object, so it must be removed before the object is gone.
GameTest::~GameTest() {
    m_host.reset();
    eng::Log::removeSink(m_sink);
    std::error_code ignored;
    if (!m_dataDir.empty()) fs::remove_all(m_dataDir, ignored);
}

void GameTest::boot(const Boot& settings) {
    // A second boot ends the earlier host before the store file is written or a new host built, so
    // two hosts never share the folder.
    m_host.reset();
    // With no stored settings the file is left alone, so a second boot in one test finds what the
    // first left there; otherwise the text replaces the whole file.
    if (!settings.storedSettings.empty()) {
        std::ofstream(m_dataDir + "store.txt") << settings.storedSettings;
    }
    auto host = std::make_unique<UncountedHost>();
    // Taken before ownership moves into the options: moving a unique_ptr leaves the object where
    // it is, so the pointer stays good until the host is replaced.
    m_recordingHost = &host->recording();
    auto audio = std::make_unique<UncountedAudio>();
    m_audio = &audio->recording();

    HostOptions options;
    options.assetDir = settings.assets.empty() ? MIRAVELLE_TEST_ASSETS : settings.assets;
    options.dataDir = m_dataDir;
    options.language = settings.language;
    options.seed = settings.seed;
    options.view =
        settings.hostCreatesView ? HostOptions::View::Headless : HostOptions::View::GameChooses;
    options.audio = std::move(audio);
    options.host = std::move(host);
    options.shotDir = m_dataDir;
    options.drawEveryFrame = false;
    options.settings.grownUpsGate = settings.grownUpsGate;
    m_host = std::make_unique<GameHost>(std::move(options));
}

void GameTest::advance(double seconds) {
    m_host->driver().advance(seconds);
}
void GameTest::down(float x, float y, int finger) {
    m_host->driver().touchDown({x, y}, finger);
}
void GameTest::move(float x, float y, int finger) {
    m_host->driver().touchMove({x, y}, finger);
}
void GameTest::up(float x, float y, int finger) {
    m_host->driver().touchUp({x, y}, finger);
}

void GameTest::tap(float x, float y) {
    down(x, y);
    frame();
    up(x, y);
    frame();
}

eng::Vec2 GameTest::drawnPoint(const eng::Node* node) {
    // A button takes touches only where its picture draws: the middle of that part.
    const auto* button = dynamic_cast<const eng::ImageButton*>(node);
    const eng::ImageNode* picture = button ? button->normalImage() : nullptr;
    const eng::Rect drawn = picture ? picture->drawnRect() : eng::Rect();
    // Nodes that aren't buttons, buttons without a normal picture and pictures that draw nothing
    // fall back to the middle of the whole box.
    if (drawn.size.width <= 0) return drawnCentre(node);
    return picture->convertToWorldSpace({drawn.midX(), drawn.midY()});
}

void GameTest::tapDrawn(const eng::Node* node) {
    tap(drawnPoint(node));
}

void GameTest::drag(eng::Vec2 from, eng::Vec2 to, int steps, double seconds) {
    eng::ReplayScript script;
    eng::ReplayCommand command;
    command.kind = eng::ReplayCommand::Kind::Drag;
    command.from = from;
    command.to = to;
    command.steps = steps;
    command.seconds = seconds;
    script.commands.push_back(command);
    eng::runReplay(script, m_host->driver());
}

void GameTest::back() {
    m_host->driver().backKey();
    frame();
}

// Unlike back, this adds no frame of its own.
void GameTest::background() {
    m_host->driver().background();
}
void GameTest::foreground() {
    m_host->driver().foreground();
}

void GameTest::replay(const std::string& text) {
    auto script = eng::parseReplayScript(text);
    // The message is evaluated only on failure, so front() is reached only when there is an error
    // to show.
    EXPECT_TRUE(script.errors.empty()) << script.errors.front();
    eng::runReplay(script, m_host->driver());
}

void GameTest::replayPieces(const std::string& path,
                            const std::function<bool(const std::string&)>& reached) {
    static const std::string kExpect = "# expect: ";
    std::ifstream file(path);
    EXPECT_TRUE(file) << "the script is readable: " << path;
    std::string piece;
    std::string line;
    while (std::getline(file, line)) {
        // Searching backwards from position 0 can match only at the start of the line. From "#
        // expect: step 3" the ten-character prefix is cut and "step 3" is passed on.
        if (line.rfind(kExpect, 0) != 0) {
            piece += line + "\n";
            continue;
        }
        replay(piece);
        piece.clear();
        if (!reached(line.substr(kExpect.size()))) return;
    }
    // Reached when no callback stopped the run, also with an empty piece when the file couldn't be
    // read.
    replay(piece);
}

int GameTest::replayChecked(const std::string& path,
                            const std::function<void(const std::string&)>& check) {
    int checked = 0;
    replayPieces(path, [&](const std::string& expectation) {
        SCOPED_TRACE("expect: " + expectation);
        // A fatal assertion inside the check leaves only the check; the piece is still counted and
        // the script plays on.
        check(expectation);
        ++checked;
        return true;
    });
    return checked;
}

bool GameTest::replayUntil(const std::string& path, const std::string& expectation) {
    bool found = false;
    replayPieces(path, [&](const std::string& reached) {
        found = reached == expectation;
        // Stops at the first exact match: looking for "step 3", "step 1" plays on and "step 3"
        // ends the run. Without a match the whole script has played before the failure is
        // reported.
        return !found;
    });
    EXPECT_TRUE(found) << path << " has no '# expect: " << expectation << "'";
    return found;
}

int GameTest::replayChecked(const std::string& path,
                            const std::map<std::string, std::function<void()>>& checks) {
    return replayChecked(path, [&](const std::string& expectation) {
        auto check = checks.find(expectation);
        ASSERT_NE(check, checks.end()) << "a check for every expectation";
        check->second();
    });
}

eng::Vec2 GameTest::drawnCentre(const eng::Node* node) {
    const eng::Size size = node->contentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// Counts whole lines that are equal, not lines containing the text, since the last clearLog and
// across boots.
int GameTest::logCount(const std::string& line) const {
    return int(std::count(m_log.begin(), m_log.end(), line));
}

int GameTest::hostCount(const std::string& method) const {
    const auto methods = m_recordingHost->methods();
    return int(std::count(methods.begin(), methods.end(), method));
}

int GameTest::effectCount(const std::string& file) const {
    const auto files = m_audio->effectFiles();
    return int(std::count(files.begin(), files.end(), file));
}

std::vector<eng::ImageNode*> GameTest::imagesShowing(eng::Node* root, const std::string& file) {
    std::vector<eng::ImageNode*> found;
    // A std::function because the walk calls itself by name. A node comes before its children, and
    // visibility isn't checked, so hidden images are found too.
    std::function<void(eng::Node*)> walk = [&](eng::Node* node) {
        if (auto* image = dynamic_cast<eng::ImageNode*>(node);
            image && image->textureName() == file) {
            found.push_back(image);
        }
        for (const auto& child : node->children()) walk(child.get());
    };
    if (root) walk(root);
    return found;
}
