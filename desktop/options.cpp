/*
 * Turns the command line into a RunnerOptions by way of one table, kOptions. parseRunnerOptions
 * splits each argument into a name and perhaps a value, finds the row of that name, and has the
 * row's own function check the value and store it. runnerUsage walks the same table, so a new row
 * is parsed and described at once. A row function may write its field before it refuses the value;
 * that does no harm, because the parser then returns nullopt and drops the half-filled options.
 */
#include "desktop/options.h"

#include <charconv>

#include "engine/core/replay_script.h"

namespace {

// One row per option: its name, whether it takes a value, and where the value goes.
struct OptionRow {
    const char* name;
    // Also the word shown after the name in the usage text and in the "needs" error. Its being
    // null or not decides whether the parser takes a value at all.
    const char* value;  ///< null for a switch
    const char* help;   ///< null: left out of the usage text
    // Returns false to refuse the value, which the parser reports as a bad one. A plain function
    // pointer is enough because no row's lambda captures anything, and it lets the table be
    // constexpr.
    bool (*apply)(RunnerOptions& options, const std::string& value);
};

// Larger than any display, small enough that a mistyped size cannot ask for gigabytes.
constexpr int kLargestWindow = 8192;

// Accepts the text only when the number uses up all of it: "12" passes, while "12x" stops at the x
// and fails, as do an empty text, a leading space or plus sign, and a number too large for T.
// After "12x" `out` already holds 12, so callers must go by the result.
template <class T>
bool readNumber(const std::string& text, T& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Refuses an empty value, as in `--script=`, because the text options use an empty string for "not
// given".
bool readText(std::string& out, const std::string& value) {
    out = value;
    return !value.empty();
}

// The usage text lists the rows in this order. Names must be unique, or the later row would take
// the option.
constexpr OptionRow kOptions[] = {
    {"--headless", nullptr, "no window: run at a fixed 1/60 s step, as fast as it goes",
     [](RunnerOptions& o, const std::string&) {
         o.headless = true;
         return true;
     }},
    {"--script", "FILE", "play a replay script (headless without one: run 3 s and exit)",
     [](RunnerOptions& o, const std::string& v) { return readText(o.script, v); }},
    {"--seed", "N", "seed the random source, so a run repeats exactly",
     [](RunnerOptions& o, const std::string& v) {
         // Read into a plain integer first, since from_chars cannot fill the optional. Being
         // unsigned, it refuses "-1".
         std::uint64_t seed = 0;
         if (!readNumber(v, seed)) return false;
         o.seed = seed;
         return true;
     }},
    {"--lang", "CODE", "the device language, a two-letter code such as fr",
     [](RunnerOptions& o, const std::string& v) {
         // Exactly two bytes: "fr" passes, "fra" does not.
         return readText(o.language, v) && v.size() == 2;
     }},
    {"--data-dir", "DIR", "the writable folder (settings, saved pictures)",
     [](RunnerOptions& o, const std::string& v) { return readText(o.dataDir, v); }},
    {"--assets", "DIR", "the asset folder (default: the build's asset pack)",
     [](RunnerOptions& o, const std::string& v) { return readText(o.assetDir, v); }},
    {"--log", "FILE",
     "write the game's log to FILE (default: ~/.local/state/Miravelle/miravelle.log)",
     [](RunnerOptions& o, const std::string& v) { return readText(o.logFile, v); }},
    {"--verbose", nullptr, "show the game's log on the terminal too, not only warnings",
     [](RunnerOptions& o, const std::string&) {
         o.verbose = true;
         return true;
     }},
    {"--shots", "DIR", "where `shot NAME.png` pictures go (default ./shots)",
     [](RunnerOptions& o, const std::string& v) { return readText(o.shotDir, v); }},
    {"--window", "WxH",
     "the window's size in pixels, such as 900x500: the game keeps its shape in the middle "
     "(default: the largest of its shape the display holds); headless, the whole picture is "
     "the game's (default 768x1024)",
     [](RunnerOptions& o, const std::string& v) {
         // Splits at the first x: "900x500" gives "900" and "500". In "900x500x2" the second part
         // is "500x2", which readNumber refuses, and "x500" fails on its empty width.
         const auto by = v.find('x');
         if (by == std::string::npos) return false;
         int width = 0, height = 0;
         if (!readNumber(v.substr(0, by), width) || !readNumber(v.substr(by + 1), height)) {
             return false;
         }
         // Zero must be refused because 0 × 0 in the options means that no size was given. 8192
         // itself is still allowed.
         if (width < 1 || height < 1 || width > kLargestWindow || height > kLargestWindow) {
             return false;
         }
         o.windowWidth = width;
         o.windowHeight = height;
         return true;
     }},
    {"--monkey", "N", "N random events across the game (taps, drags, back, background)",
     [](RunnerOptions& o, const std::string& v) {
         // Zero is refused: the runner takes a count above 0 as the sign that a monkey was asked
         // for.
         return readNumber(v, o.monkeyEvents) && o.monkeyEvents > 0;
     }},
    {"--child", nullptr,
     "the monkey plays like a child besides: long rubs, fingers held through pauses, double "
     "presses, the back key or a button mid-stroke, taps between the pictures, several fingers; "
     "in the spa it plays the treatment through, tool by tool",
     [](RunnerOptions& o, const std::string&) {
         o.child = true;
         return true;
     }},
    {"--fingers", "N",
     "fingers the child monkey and the window may hold down at once, 1 to 5 (default 1, a "
     "mouse)",
     [](RunnerOptions& o, const std::string& v) {
         // The upper limit comes from the replay code, while the help text above spells it out as
         // 5, so a change of the constant needs a change of the text.
         return readNumber(v, o.fingers) && o.fingers >= 1 && o.fingers <= eng::kMaxReplayFingers;
     }},
    {"--draw-every", "N",
     "headless: draw one frame in N (default 10, for the monkey 0; 0: only for shots)",
     [](RunnerOptions& o, const std::string& v) {
         // Zero is a real choice here and differs from leaving the option out: only when the
         // optional stays unset does runHeadless pick its own default.
         int frames = 0;
         if (!readNumber(v, frames) || frames < 0) return false;
         o.drawOneFrameIn = frames;
         return true;
     }},
    {"--load-all-pictures", nullptr,
     "load every picture of the pack first (a long monkey's memory then leaves out the cache "
     "filling up)",
     [](RunnerOptions& o, const std::string&) {
         o.loadAllPictures = true;
         return true;
     }},
    {"--grown-ups-gate", nullptr,
     "rate, share, more games and the photo's share buttons first ask a grown-up: four "
     "numbers spelled out, tapped in order",
     [](RunnerOptions& o, const std::string&) {
         o.grownUpsGate = true;
         return true;
     }},
    // Hidden from --help: the exit question's own process (see desktop/desktop_host.h).
    {"--ask-to-leave", nullptr, nullptr,
     [](RunnerOptions& o, const std::string&) {
         o.askToLeave = true;
         return true;
     }},
    {"--question-language", "N", nullptr,
     [](RunnerOptions& o, const std::string& v) {
         return readNumber(v, o.questionLanguage) && o.questionLanguage >= 1 &&
                o.questionLanguage <= 11;
     }},
    // Hidden from --help: what the kill tests run (see desktop/save_loop.h).
    {"--save-loop", "check|settings|photo", nullptr,
     [](RunnerOptions& o, const std::string& v) { return bool(o.saveLoop = parseSaveLoop(v)); }},
    {"--demo", nullptr, "run the engine's small demo scene instead of the game",
     [](RunnerOptions& o, const std::string&) {
         o.demo = true;
         return true;
     }},
    {"--help", nullptr, "show this text",
     [](RunnerOptions& o, const std::string&) {
         o.help = true;
         return true;
     }},
};

}  // namespace

// An empty argument list gives the defaults. Options apply from left to right, so a repeated one
// overwrites the earlier: `--seed 1 --seed 2` runs with 2. The first problem ends the parsing, and
// `error` is written only then.
std::optional<RunnerOptions> parseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    RunnerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only the first equals sign splits, so `--script=a=b` has the value "a=b". `--script=`
        // yields an empty value, which is not the same as none: the next argument is then left
        // alone.
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != name.npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "-h") name = "--help";
        const OptionRow* row = nullptr;
        for (const OptionRow& candidate : kOptions) {
            if (name == candidate.name) row = &candidate;
        }
        if (!row) {
            error = "unknown option " + args[i];
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like, so `--draw-every -1` reaches the
        // row's check and is reported as a bad value. Stepping `i` keeps it from being read as an
        // option too.
        if (row->value && !value) {
            if (i + 1 >= args.size()) {
                error = name + " needs " + row->value;
                return std::nullopt;
            }
            value = args[++i];
        }
        // Catches `--headless=yes`, and `--headless=` as well, since an empty value still counts
        // as given.
        if (!row->value && value) {
            error = name + " takes no value";
            return std::nullopt;
        }
        if (!row->apply(options, value.value_or(""))) {
            error = "bad value for " + name + ": \"" + value.value_or("") + "\"";
            return std::nullopt;
        }
    }
    return options;
}

std::string runnerUsage(const std::string& program) {
    std::string text = "Usage: " + program +
                       " [options]\n\n"
                       "Starts Miravelle in a window (mouse = touch, Esc/Backspace = back key,\n"
                       "minimise = background), or headless with --headless. Without a display\n"
                       "it says so and plays the demo replay headless, in a fresh data folder.\n"
                       "\nOptions:\n";
    for (const OptionRow& row : kOptions) {
        if (!row.help) continue;
        std::string left =
            std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "");
        // Pads the left column to 20 characters, or to two spaces past a longer name: "  --seed N"
        // grows from 10 to 20, while "  --load-all-pictures" has 21 and gets 23, so its help
        // starts further right.
        left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
        text += left + row.help + "\n";
    }
    return text;
}
