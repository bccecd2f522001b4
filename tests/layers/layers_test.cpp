// The house's rooms and the direction of their arrows (docs/architecture.md): every quoted
// include of the sources points into the file's own room or a room below it, and no include
// chain, of files or of folders, comes back to where it started.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// A top folder of the sources and its layer, from the bottom. A file may include its own
/// room and any room of a lower layer; rooms of one layer do not see each other.
struct Room {
    std::string_view folder;
    int layer;
};

// clang-format off
constexpr Room kRooms[] = {
    {"engine",  0},
    {"tools",   1},  // the asset maker, the contact sheet and the allocation counter
    {"bridge",  1},  // the game's side of the host
    {"app",     2},  // the screen framework and the globals
    {"screens", 3},
    {"game",    4},  // the composition root
    {"desktop", 5},  // the hosts
    {"host",    5},
    {"web",     5},
    {"tests",   6},
    {"fuzz",    6},
    {"bench",   7},  // shares the tests' touch frames
};
// clang-format on

const fs::path kSource = MIRAVELLE_SOURCE_DIR;

std::string sourceName(const fs::path& file) {
    return fs::relative(file, kSource).generic_string();
}

std::optional<Room> roomOf(std::string_view file) {
    const std::string_view top = file.substr(0, file.find('/'));
    for (const Room& room : kRooms) {
        if (room.folder == top) return room;
    }
    return std::nullopt;
}

/// The quoted includes of `file`, resolved as the build resolves them (beside the file, then
/// from the root and from tests/); headers the build generates resolve to nothing.
std::vector<std::string> includesOf(const fs::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
        const auto open = line.find('"', start);
        if (open == std::string::npos) continue;
        const auto close = line.find('"', open + 1);
        if (close == std::string::npos) continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        for (const fs::path& base : {file.parent_path(), kSource, kSource / "tests"}) {
            if (fs::is_regular_file(base / name)) {
                found.push_back(sourceName(fs::canonical(base / name)));
                break;
            }
        }
    }
    return found;
}

struct IncludeGraph {
    std::map<std::string, std::vector<std::string>> files;
};

IncludeGraph readSources() {
    IncludeGraph graph;
    for (const Room& room : kRooms) {
        const fs::path top = kSource / room.folder;
        if (!fs::is_directory(top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file()) continue;
            const auto extension = path.extension();
            if (extension != ".cpp" && extension != ".h") continue;
            graph.files[sourceName(path)] = includesOf(path);
        }
    }
    return graph;
}

const IncludeGraph& sources() {
    static const IncludeGraph graph = readSources();
    return graph;
}

/// A chain of `edges` that comes back to its start, or nothing when there is none.
std::vector<std::string> findCycle(const std::map<std::string, std::set<std::string>>& edges) {
    enum class Mark { Unseen, OnPath, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    const auto visit = [&](const auto& self, const std::string& node) -> bool {
        marks[node] = Mark::OnPath;
        path.push_back(node);
        if (auto it = edges.find(node); it != edges.end()) {
            for (const std::string& next : it->second) {
                if (marks[next] == Mark::OnPath) {
                    cycle.assign(std::find(path.begin(), path.end(), next), path.end());
                    cycle.push_back(next);
                    return true;
                }
                if (marks[next] == Mark::Unseen && self(self, next)) return true;
            }
        }
        path.pop_back();
        marks[node] = Mark::Done;
        return false;
    };
    for (const auto& [node, next] : edges) {
        if (marks[node] == Mark::Unseen && visit(visit, node)) return cycle;
    }
    return {};
}

std::string joined(const std::vector<std::string>& chain) {
    std::string text;
    for (const std::string& link : chain) text += (text.empty() ? "" : " -> ") + link;
    return text;
}

TEST(Layers, TheSourcesAreReadAndEveryRoomHasFiles) {
    // A test that finds no file would prove nothing.
    for (const Room& room : kRooms) {
        const auto has = std::any_of(
            sources().files.begin(), sources().files.end(),
            [&](const auto& file) { return roomOf(file.first)->folder == room.folder; });
        EXPECT_TRUE(has) << room.folder;
    }
    EXPECT_FALSE(sources().files.at("screens/chooser/chooser.cpp").empty());
}

TEST(Layers, EveryIncludePointsIntoItsOwnRoomOrDown) {
    for (const auto& [file, includes] : sources().files) {
        const Room from = *roomOf(file);
        for (const std::string& included : includes) {
            const std::optional<Room> to = roomOf(included);
            ASSERT_TRUE(to) << file << " includes " << included << ", which lies in no room";
            if (to->folder == from.folder) continue;
            EXPECT_LT(to->layer, from.layer)
                << file << " (" << from.folder << ", layer " << from.layer << ") includes "
                << included << " (" << to->folder << ", layer " << to->layer << ")";
        }
    }
}

TEST(Layers, NoIncludeChainComesBack) {
    std::map<std::string, std::set<std::string>> files;
    std::map<std::string, std::set<std::string>> folders;
    for (const auto& [file, includes] : sources().files) {
        const std::string folder = fs::path(file).parent_path().generic_string();
        for (const std::string& included : includes) {
            files[file].insert(included);
            const std::string to = fs::path(included).parent_path().generic_string();
            // The engine's areas are one library that leans on itself; the game's folders
            // keep to one direction among themselves too.
            if (to != folder && roomOf(file)->folder != "engine") folders[folder].insert(to);
        }
    }
    EXPECT_EQ(joined(findCycle(files)), "") << "files include each other in a circle";
    EXPECT_EQ(joined(findCycle(folders)), "") << "folders include each other in a circle";
}

}  // namespace
