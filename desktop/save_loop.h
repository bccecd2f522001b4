#pragma once

#include <optional>
#include <string>

namespace eng {
class Engine;
}

/// What the save loop does: only look at the data folder, or write the settings file or the
/// saved photo over and over.
enum class SaveLoop { Check, Settings, Photo };

/// Reads "check", "settings" or "photo".
std::optional<SaveLoop> parseSaveLoop(const std::string& word);

/// For the kill tests (the runner's hidden --save-loop option): says in one line what the data
/// folder holds now that the game has started ("save-loop: found settings A, photo B, 0
/// temporary files"; a file is A, B, none, or "torn" when it is neither version whole). Then,
/// unless it only checks, it writes two whole versions of the file in turn, through the game's
/// own store or canvas, until a stop signal (or a kill, which is the point). The photo is
/// saved as the camera saves it, encoded and written on the engine's saves' thread, so a kill
/// lands in the middle of its encoding as often as in its write. Returns the exit
/// status: 1 when it found a torn file or a temporary one, or a save failed.
int runSaveLoop(SaveLoop loop, eng::Engine& engine);
