#pragma once

#include <string>

namespace bridge {

/// The player's answer to the exit question.
enum class LeaveAnswer { Stay, Leave, NotAsked };

/// Shows the exit question in a small window of its own, in the game's language `language`
/// (1 to 11): the question and its two answers as the pack letters them
/// (`assetDir`/desktop/Exit_*.png, every script drawn as a phone draws it), over the game's
/// pink. Esc, Backspace, the back key and closing the window answer no; Enter answers yes.
/// Without those pictures it asks in the system's message box, with the same words. NotAsked,
/// with `error` filled, when no window can be shown.
LeaveAnswer askInAWindow(int language, const std::string& assetDir, std::string& error);

}  // namespace bridge
