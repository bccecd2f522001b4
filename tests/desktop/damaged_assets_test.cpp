// A downloaded art pack with a bad file: the typical visit and a monkey play on, with one log
// line for the file. scripts/damaged_assets.sh tries every file of the pack; these are a few of
// each kind that the visit surely loads.
#include <cctype>
#include <cstdint>
#include <sstream>

#include "runner_process.h"

namespace {

enum class Damage { Removed, Truncated, Emptied, Garbage, Folder };
constexpr const char* kDamageNames[] = {"Removed", "Truncated", "Emptied", "Garbage", "Folder"};

struct BadFile {
    Damage damage;
    const char* file;
};

void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << kDamageNames[int(bad.damage)] << " " << bad.file;
}

void damage(Damage how, const fs::path& file) {
    const auto size = fs::file_size(file);
    switch (how) {
        case Damage::Removed:
            fs::remove(file);
            return;
        case Damage::Truncated:
            fs::resize_file(file, size / 2);
            return;
        case Damage::Emptied:
            fs::resize_file(file, 0);
            return;
        case Damage::Garbage: {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            std::uint32_t state = 2463534242u;
            for (std::uintmax_t i = 0; i < size; ++i) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                out.put(static_cast<char>(state));
            }
            return;
        }
        case Damage::Folder:
            fs::remove(file);
            fs::create_directories(file / "inside");
            return;
    }
}

class DamagedAssetTest : public RunnerTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DamagedAssetTest, TheVisitAndAMonkeyPlayOnWithOneLogLineForTheFile) {
    const BadFile& bad = GetParam();
    fs::copy(MIRAVELLE_TEST_ASSETS, path("assets"), fs::copy_options::recursive);
    damage(bad.damage, path("assets/") + bad.file);
    // Drawn now and then, so that a picture that fails only when shown is caught too.
    const RunnerRun run =
        runRunner({"--headless", "--assets", path("assets"), "--data-dir", path("data"), "--shots",
                   path("shots"), "--log", path("log"), "--seed", "1", "--script",
                   MIRAVELLE_SOURCE_DIR "/tests/photo/typical_visit.replay", "--monkey", "300",
                   "--draw-every", "30"},
                  without({}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.output, "monkey: every invariant held after each event"), 1) << run.output;
    const std::string log = readText(path("log"));
    std::string naming;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(bad.file) != std::string::npos) naming += line + "\n";
    }
    EXPECT_EQ(count(naming, "\n"), 1) << "lines naming the file:\n" << naming;
    if (bad.damage == Damage::Removed) {
        EXPECT_EQ(
            count(run.output, "lacks 1 of the " + packFileCount() + " files the game names: \"" +
                                  std::string(bad.file) + "\"; playing on without them"),
            1)
            << run.output;
    }
}

// A truncated sound is left out: the mixer plays what is there, and that is no fault.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedAssetTest,
    ::testing::Values(
        BadFile{Damage::Removed, "main_bg.png"}, BadFile{Damage::Truncated, "Splash-Screen.png"},
        BadFile{Damage::Emptied, "Language_title_1.png"}, BadFile{Damage::Garbage, "main_bg.png"},
        BadFile{Damage::Folder, "Splash-Screen.png"}, BadFile{Damage::Removed, "click.mp3"},
        BadFile{Damage::Emptied, "camera_Click.wav"}, BadFile{Damage::Garbage, "play_btn.mp3"},
        BadFile{Damage::Folder, "indian.mp3"},
        BadFile{Damage::Removed, "Complete_Star_Blue_Particle.plist"},
        BadFile{Damage::Truncated, "Complete_Star_Blue_Particle.plist"},
        BadFile{Damage::Garbage, "Complete_Star_Blue_Particle.plist"},
        BadFile{Damage::Folder, "Complete_Star_Blue_Particle.plist"}));

}  // namespace
