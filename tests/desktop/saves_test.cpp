// The settings and the saved photo survive what a phone does to them: kills in the middle of a
// save, a full disk, a folder that cannot be written. scripts/kills.sh kills a thousand times.
#include <random>
#include <thread>

#include "runner_process.h"
#include "support/nearly_full_disk.h"
#include "support/read_only_folder.h"

namespace {

// The runner's hidden save loop writes two whole versions of the file in turn until killed.
class KillTest : public RunnerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KillTest, KilledAtAnyMomentOfItsSavesTheFileIsAlwaysOneVersionWhole) {
    const std::string file = GetParam();
    // A save of the settings takes a few milliseconds, one of the photo a few hundred.
    const int spreadMilliseconds = file == "settings" ? 40 : 1200;
    // The first kill waits for a whole file, however long a busy machine takes to write it:
    // kills that all came before it would find nothing to tear. From then on the loop saves
    // over it, and each kill falls anywhere in those saves.
    const std::string saved = path("data/") + (file == "settings" ? "store.txt" : "Image_Save.png");
    std::mt19937 random(7);
    for (int kill = 0; kill < 10; ++kill) {
        SCOPED_TRACE(kill);
        bool killed = false;
        const RunnerRun run =
            runRunner({"--headless", "--save-loop", file, "--data-dir", path("data")}, without({}),
                      [&](pid_t runner, const std::string& output) {
                          if (killed || output.find("save-loop: saving") == std::string::npos ||
                              !fs::exists(saved))
                              return;
                          std::this_thread::sleep_for(
                              std::chrono::milliseconds(random() % spreadMilliseconds));
                          killed = ::kill(runner, SIGKILL) == 0;
                      });
        ASSERT_TRUE(killed) << run.output;
        EXPECT_EQ(run.status, 128 + SIGKILL) << run.output;
        const std::string found = lineStarting(run.output, "save-loop: found");
        EXPECT_EQ(count(found, "torn"), 0) << found;
        EXPECT_EQ(count(found, ", 0 temporary files"), 1) << found;
    }
    const RunnerRun check =
        runRunner({"--headless", "--save-loop", "check", "--data-dir", path("data")}, without({}));
    EXPECT_EQ(check.status, 0) << check.output;
    const std::string found = lineStarting(check.output, "save-loop: found");
    EXPECT_EQ(count(found, file + " none"), 0) << "some save finished: " << found;
    EXPECT_EQ(count(found, ", 0 temporary files"), 1) << found;
}

INSTANTIATE_TEST_SUITE_P(Files, KillTest, ::testing::Values("settings", "photo"));

// Each game sweeps its data folder and its shots folder of the temporaries that kills leave
// behind; a temporary that a running game is still writing is its save in progress.
class SharedFolderTest : public RunnerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SharedFolderTest, AGameKeepsEverySaveWhileTwentyOtherGamesStartAndStopOnItsFolder) {
    const std::string file = GetParam();
    const std::string data = path("data");
    const std::string brief = write("brief.replay", "wait 0.1\n");
    std::vector<int> others;
    const RunnerRun saver =
        runRunner({"--headless", "--save-loop", file, "--data-dir", data}, without({}),
                  [&](pid_t runner, const std::string& output) {
                      if (!others.empty() || output.find("save-loop: saving") == output.npos)
                          return;
                      while (others.size() < 20) {
                          others.push_back(runRunner({"--headless", "--data-dir", data, "--shots",
                                                      data, "--script", brief},
                                                     without({}))
                                               .status);
                      }
                      ::kill(runner, SIGTERM);
                  });
    EXPECT_EQ(others, std::vector<int>(20, 0));
    EXPECT_EQ(saver.status, 128 + SIGTERM) << saver.output;
    EXPECT_EQ(count(saver.output, "cannot save"), 0) << saver.output;
    EXPECT_EQ(count(saver.output, " saves, the last one failed"), 0) << saver.output;
    EXPECT_EQ(count(saver.output, " saves\n"), 1) << saver.output;
    const RunnerRun check =
        runRunner({"--headless", "--save-loop", "check", "--data-dir", data}, without({}));
    EXPECT_EQ(check.status, 0) << check.output;
}

INSTANTIATE_TEST_SUITE_P(Files, SharedFolderTest, ::testing::Values("settings", "photo"));

// The language popup saves the chosen language; the photo view's camera saves the photo.
constexpr const char* kSavingVisit = R"(wait 2.5
# the globe, then French
step open the language popup
wait 2.2
tap 180 561
wait 1.0
# play, the photo tile, the camera
step press play
wait 1.0
step open the photo tile
wait 2.5
tap 85 731
wait 1.0
)";

enum class Folder { Writable, Full, ReadOnly };
constexpr const char* kFolderNames[] = {"Writable", "Full", "ReadOnly"};
void PrintTo(Folder folder, std::ostream* out) {
    *out << kFolderNames[int(folder)];
}

// A full disk or a folder that cannot be written: both saves fail with the reason, the old
// files stay whole, and the game plays on (a monkey after the visit breaks no invariant).
class DataFolderTest : public RunnerTest, public ::testing::WithParamInterface<Folder> {};

TEST_P(DataFolderTest, SavesThatCannotBeWrittenSayWhyKeepTheOldFilesAndTheGamePlaysOn) {
    const Folder folder = GetParam();
    const std::string oldSettings = "set_language=2\n";
    const std::string oldPhoto = readText(MIRAVELLE_TEST_ASSETS "/main_bg.png");
    std::optional<NearlyFullDisk> disk;
    if (folder == Folder::Full) disk.emplace(0);
    const std::string data = disk ? disk->dir() : path("data/");
    fs::create_directories(data);
    std::ofstream(data + "store.txt", std::ios::binary) << oldSettings;
    std::ofstream(data + "Image_Save.png", std::ios::binary) << oldPhoto;
    std::string reason;
    std::optional<ReadOnlyFolder> readOnly;
    if (disk) {
        disk->fill();
        reason = disk->isRealFileSystem() ? "No space left on device" : "File too large";
    } else if (folder == Folder::ReadOnly) {
        readOnly.emplace(data);
        reason = readOnly->isMount() ? "Read-only file system" : "Permission denied";
    }
    const RunnerRun visit = runRunner({"--headless", "--data-dir", data, "--seed", "1", "--script",
                                       write("visit.replay", kSavingVisit)},
                                      without({}));
    EXPECT_EQ(visit.status, 0) << visit.output;
    const std::string settings = readText(data + "store.txt");
    const std::string photo = readText(data + "Image_Save.png");
    if (folder == Folder::Writable) {
        EXPECT_EQ(settings, "set_language=4\n");
        EXPECT_NE(photo, oldPhoto);
        EXPECT_EQ(photo.substr(1, 3), "PNG");
        return;
    }
    EXPECT_EQ(settings, oldSettings);
    EXPECT_EQ(photo, oldPhoto);
    for (const char* file : {"store.txt", "Image_Save.png"}) {
        const std::string line = lineStarting(visit.output, "warning: cannot save " + data + file);
        EXPECT_EQ(count(line, reason), 1) << file << "\n" << visit.output;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    const std::vector<std::string> expected =
        folder == Folder::Full ? std::vector<std::string>{".filler", "Image_Save.png", "store.txt"}
                               : std::vector<std::string>{"Image_Save.png", "store.txt"};
    EXPECT_EQ(left, expected) << "no temporary file is left";

    const RunnerRun monkey = runRunner(
        {"--headless", "--data-dir", data, "--seed", "1", "--monkey", "300"}, without({}));
    EXPECT_EQ(monkey.status, 0) << monkey.output;
    EXPECT_EQ(count(monkey.output, "monkey: every invariant held after each event"), 1)
        << monkey.output;
    EXPECT_EQ(readText(data + "store.txt"), oldSettings);
}

INSTANTIATE_TEST_SUITE_P(Folders, DataFolderTest,
                         ::testing::Values(Folder::Writable, Folder::Full, Folder::ReadOnly),
                         [](const ::testing::TestParamInfo<Folder>& info) {
                             return std::string(kFolderNames[int(info.param)]);
                         });

}  // namespace
