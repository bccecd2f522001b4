// Every picture, sound, particle file and font the game names is one the pack makes: a name
// missing from the manifest would only show as an empty picture, a silent sound and one
// warning in the log. The names are read twice: as they are written in the game's sources,
// and as each screen lists what it shows, whose names are partly made as it runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_registry.h"
#include "engine/storage/key_value_store.h"
#include "manifest_file.h"
#include "screens/common/game_language.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

/// The folders of the game's own code: what it loads is named there.
constexpr const char* kGameFolders[] = {"app", "bridge", "screens", "game"};
constexpr std::string_view kExtensions[] = {".png", ".mp3", ".wav", ".plist", ".ttf"};
/// Names the game writes, not reads: no asset of the pack.
constexpr std::string_view kWritten[] = {"Image_Save.png"};

/// The string literals of C++ source text, comments and character literals skipped.
std::vector<std::string> stringLiterals(const std::string& source) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        if (c == '/' && next == '/') {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && next == '*') {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (c == '\'' || c == '"') {
            std::string text;
            for (++i; i < source.size() && source[i] != c && source[i] != '\n'; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) ++i;
                text += source[i];
            }
            if (c == '"') found.push_back(text);
        }
    }
    return found;
}

TEST(StringLiterals, AreFoundOutsideCommentsAndCharacters) {
    const std::string source =
        "// \"a.png\" in a comment\n"
        "/* \"b.png\" */ const char* x = \"c.png\"; char q = '\"'; auto y = \"d \\\"e\\\".mp3\";";
    EXPECT_EQ(stringLiterals(source), (std::vector<std::string>{"c.png", "d \"e\".mp3"}));
}

/// Whether a literal names an asset file: a name ending in an asset's extension.
bool namesAsset(std::string_view text) {
    for (std::string_view extension : kExtensions) {
        if (text.size() > extension.size() && text.ends_with(extension)) return true;
    }
    return false;
}

/// The asset names a literal stands for: a "%d" pattern is an item family, items 1 to 10.
std::vector<std::string> namesOf(const std::string& literal) {
    const std::size_t at = literal.find("%d");
    if (at == std::string::npos) return {literal};
    std::vector<std::string> names;
    for (int item = 1; item <= 10; ++item) {
        names.push_back(literal.substr(0, at) + std::to_string(item) + literal.substr(at + 2));
    }
    return names;
}

bool inManifest(const std::string& name) {
    for (std::string_view written : kWritten) {
        if (name == written) return true;
    }
    return assets_test::entryFor(name) != nullptr;
}

TEST(AssetNames, EveryNameWrittenInTheGamesCodeIsInTheManifest) {
    int names = 0;
    for (const char* folder : kGameFolders) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(MIRAVELLE_SOURCE_DIR) / folder)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            std::ifstream file(path);
            std::stringstream text;
            text << file.rdbuf();
            for (const std::string& literal : stringLiterals(text.str())) {
                if (!namesAsset(literal)) continue;
                for (const std::string& name : namesOf(literal)) {
                    ++names;
                    EXPECT_TRUE(inManifest(name))
                        << fs::relative(path, MIRAVELLE_SOURCE_DIR).string() << " names \"" << name
                        << "\", which assets/manifest does not make";
                }
            }
        }
    }
    // The screens name hundreds; a reading that found a handful would prove nothing.
    EXPECT_GT(names, 400);
}

TEST_F(GameTest, EveryFileAScreenShowsInAnyLanguageIsInTheManifest) {
    Boot settings;
    settings.grownUpsGate = true;  // the gate lists its pictures only when the host has it on
    boot(settings);
    std::set<std::string> listed;
    for (int language = 1; language <= kGameLanguages; ++language) {
        // The title, the gate's words and the popup's cards follow the language chosen.
        engine().store().setInteger("set_language", language);
        for (std::size_t id = 0; id < kScreenCount; ++id) {
            const ScreenId screen = static_cast<ScreenId>(id);
            std::vector<std::string> files;
            addFilesShownBy(screen, files);
            addFilesShownLater(screen, files);
            for (const std::string& file : files) {
                if (!listed.insert(file).second) continue;
                EXPECT_TRUE(inManifest(file)) << screenOptions(screen).className << " shows \""
                                              << file << "\", which assets/manifest does not make";
            }
        }
    }
    EXPECT_GT(listed.size(), 400u);
}

}  // namespace
