#include "engine/core/replay_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "engine/core/number_text.h"

namespace eng {
namespace {

constexpr int kDefaultDragSteps = 10;
constexpr double kDefaultDragSeconds = 0.3;
// Far below a float's limit of about 3.4e38, so the cast to float and a drag's difference of two
// points stay finite.
constexpr double kFarthestCoordinate = 1e30;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kStepWord = "step";

// A view, not a copy: the caller's array must stay alive as long as scripts are parsed.
std::span<const ReplayStep> g_steps;

using Kind = ReplayCommand::Kind;

// How many numbers each command takes (at least, at most) and what follows them.
struct CommandShape {
    std::string_view word;
    Kind kind;
    int minNumbers;
    int maxNumbers;
    bool takesName;
};

// The optional third number of the touch commands is the finger; drag's fifth and sixth are its
// steps and its seconds. `step` is missing here because readLines handles it before it searches
// this table.
constexpr CommandShape kCommands[] = {
    {"wait", Kind::Wait, 1, 1, false},
    {"tap", Kind::Tap, 2, 3, false},
    {"down", Kind::Down, 2, 3, false},
    {"move", Kind::Move, 2, 3, false},
    {"up", Kind::Up, 2, 3, false},
    {"drag", Kind::Drag, 4, 6, false},
    {"back", Kind::Back, 0, 0, false},
    {"background", Kind::Background, 0, 0, false},
    {"foreground", Kind::Foreground, 0, 0, false},
    {"shot", Kind::Shot, 0, 0, true},
};

// The command word and its arguments, as far as any command takes them; the words past
// those are only counted, so a line of a thousand numbers costs no more than a short one.
struct Words {
    static constexpr std::size_t kKept = 7;  // the command word and up to six numbers
    std::string_view kept[kKept];
    // Counts every word of the line, so it can exceed kKept; only the first kKept words can be
    // read back.
    std::size_t count = 0;

    // Argument 0 is the word after the command. Callers check the count first, as an index above 5
    // would run past `kept`.
    std::string_view argument(int i) const { return kept[std::size_t(i) + 1]; }
    int arguments() const { return static_cast<int>(count) - 1; }
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The words are views into `line`, so they last only as long as the script's text. "tap 10 20"
// gives a count of 3 and two arguments.
Words splitWords(std::string_view line) {
    Words words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end])) ++end;
        // Blanks at the end of the line leave `end` equal to `i`, and no empty word is counted.
        if (end > i) {
            if (words.count < Words::kKept) words.kept[words.count] = line.substr(i, end - i);
            ++words.count;
        }
        i = end;
    }
    return words;
}

// A piece of a script as a log line shows it: its start only, and every byte that is not
// printable ASCII as \xNN, so that no file can fill the terminal or send it control codes.
constexpr std::size_t kShownBytes = 40;

// The limit counts bytes of the input; escaped, 40 of them can grow to 160 characters. A backslash
// is escaped too, so a \xNN in the output always stands for one input byte.
std::string escapedStart(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, kShownBytes)) {
        // Where char is signed, a byte such as 0xC3 would be negative and print as FFFFFFC3
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            // Room for the backslash, the x, two digits and the closing zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

// What follows a piece that was cut short: how long it was.
std::string cutNote(std::string_view text) {
    return text.size() > kShownBytes ? "... (" + std::to_string(text.size()) + " bytes)" : "";
}

std::string shown(std::string_view text) {
    return escapedStart(text) + cutNote(text);
}

std::string quoted(std::string_view text) {
    return "\"" + escapedStart(text) + "\"" + cutNote(text);
}

std::optional<double> parseNumber(std::string_view word) {
    const std::optional<double> value = parseDouble(word);
    // parseDouble accepts "inf" and "nan". A NaN compares false with everything, so it would slip
    // through the range checks in readArguments.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// A driver plays time one frame at a time, so a wait of years would hold the run as long
// (and one that a frame no longer shortens, for ever).
std::optional<std::string> durationProblem(std::string_view what, double seconds,
                                           std::string_view word) {
    if (seconds < 0) return std::string(what) + " takes seconds of 0 or more";
    if (seconds > kMaxReplaySeconds) {
        return std::string(what) + " " + shown(word) + " seconds is longer than a day (" +
               std::to_string(int(kMaxReplaySeconds)) + ")";
    }
    return std::nullopt;
}

// Fills `command` from the words after the command word; an error text when they do not fit.
std::optional<std::string> readArguments(const CommandShape& shape, const Words& words,
                                         ReplayCommand& command) {
    const int count = words.arguments();
    if (shape.takesName) {
        if (count != 1) return std::string(shape.word) + " takes one file name";
        const std::string_view name = words.argument(0);
        // The length test refuses a bare ".png" and keeps size() - 4 from wrapping around; "a.png"
        // is as short as a name can be.
        if (name.find('/') != std::string_view::npos || name.size() <= 4 ||
            name.substr(name.size() - 4) != ".png") {
            return "shot takes a plain file name ending in .png, got " + quoted(name);
        }
        command.name = std::string(name);
        return std::nullopt;
    }
    // This also bounds the array below: no command in the table takes more than six numbers, and
    // six is what `numbers` holds.
    if (count < shape.minNumbers || count > shape.maxNumbers) {
        const std::string expected =
            shape.minNumbers == shape.maxNumbers
                ? std::to_string(shape.minNumbers)
                : std::to_string(shape.minNumbers) + " to " + std::to_string(shape.maxNumbers);
        return std::string(shape.word) + " takes " + expected + " numbers, got " +
               std::to_string(count);
    }
    double numbers[Words::kKept - 1] = {};
    for (int i = 0; i < count; ++i) {
        const auto number = parseNumber(words.argument(i));
        if (!number) return quoted(words.argument(i)) + " is not a number";
        numbers[i] = *number;
    }
    // Points are design units: far off the screen is still a point (the main menu draws its
    // description button 80 million units up); near a float's range it is a typing slip that
    // would touch at infinity.
    const int points =
        shape.kind == Kind::Wait ? 0 : std::min(count, shape.kind == Kind::Drag ? 4 : 2);
    // Only coordinates are tested here, before any cast to float: for "tap 10 20 1" the limit is
    // min(3, 2) = 2, so the finger is left to its own check.
    for (int i = 0; i < points; ++i) {
        if (std::abs(numbers[i]) > kFarthestCoordinate) {
            return quoted(words.argument(i)) + " is too far off the screen for a point";
        }
    }
    switch (shape.kind) {
        case Kind::Wait:
            if (auto problem = durationProblem("wait", numbers[0], words.argument(0))) {
                return problem;
            }
            command.seconds = numbers[0];
            break;
        case Kind::Drag:
            command.from = {static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
            command.to = {static_cast<float>(numbers[2]), static_cast<float>(numbers[3])};
            command.steps = kDefaultDragSteps;
            command.seconds = kDefaultDragSeconds;
            if (count > 4) {
                // Checked as a double before the cast to int: 0 and 2.5 are refused, and so is
                // anything above 100000.
                if (numbers[4] < 1 || numbers[4] != std::floor(numbers[4]) || numbers[4] > 100000) {
                    return std::string("drag takes a whole number of steps, 1 or more");
                }
                command.steps = static_cast<int>(numbers[4]);
            }
            if (count > 5) {
                if (auto problem = durationProblem("drag over", numbers[5], words.argument(5))) {
                    return problem;
                }
                // The time for the whole drag, which runReplay divides among the steps.
                command.seconds = numbers[5];
            }
            break;
        default:
            // Tap, down, move and up arrive here with a point; back, background and foreground
            // have no numbers and leave the command as it was.
            if (count >= 2) {
                command.from = {static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
                command.to = command.from;
            }
            if (count == 3) {
                // The upper bound is exclusive, and a fraction such as 1.5 is refused rather than
                // cut to 1.
                if (numbers[2] < 0 || numbers[2] >= kMaxReplayFingers ||
                    numbers[2] != std::floor(numbers[2])) {
                    return std::string(shape.word) + " takes a finger from 0 to " +
                           std::to_string(kMaxReplayFingers - 1) + ", got " +
                           quoted(words.argument(2));
                }
                command.finger = static_cast<int>(numbers[2]);
            }
            break;
    }
    return std::nullopt;
}

// The name after `step`: the rest of the line, its blanks shortened to single spaces.
std::string stepName(std::string_view line) {
    std::string name;
    // The caller has seen that the first word is `step`, so the first match is that word and not a
    // part of the name. The line is split again because Words keeps only seven words, and a name
    // may have more. "step  open   shop" yields "open shop".
    std::size_t i = line.find(kStepWord) + kStepWord.size();
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end])) ++end;
        if (end > i) {
            if (!name.empty()) name += ' ';
            name.append(line.substr(i, end - i));
        }
        i = end;
    }
    return name;
}

// The match is exact, and the first of two steps with the same name wins. Since stepName joins
// words with single spaces, a step registered with a double space in its name is never found.
const ReplayStep* findStep(std::string_view name) {
    for (const ReplayStep& step : g_steps) {
        if (step.name == name) return &step;
    }
    return nullptr;
}

// A wait or drag that would bring the script's time past a day, one under it at a time, adds
// up to years as surely as one long wait (95,000 lines of "wait 86400" fit in a script).
std::optional<std::string> totalProblem(const ReplayCommand& command, double& totalSeconds) {
    if (command.kind != Kind::Wait && command.kind != Kind::Drag) return std::nullopt;
    if (totalSeconds + command.seconds > kMaxReplaySeconds) {
        return std::string(command.kind == Kind::Wait ? "wait" : "drag") +
               " would bring the script's waits and drags past a day (" +
               std::to_string(int(kMaxReplaySeconds)) + " seconds) in all";
    }
    totalSeconds += command.seconds;
    return std::nullopt;
}

// Reads `text` into `script`; `report` takes each unreadable line's number and problem. A step
// plays its own lines, each command standing at the step's line. `totalSeconds` counts the
// waits and drags read so far.
void readLines(std::string_view text, int depth, ReplayScript& script, double& totalSeconds,
               const std::function<void(int, const std::string&)>& report) {
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto error = [&](const std::string& what) { report(lineNumber, what); };
        if (line.size() > kMaxReplayLineBytes) {
            error("longer than " + std::to_string(kMaxReplayLineBytes) + " bytes: " + quoted(line));
            continue;
        }
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const Words words = splitWords(line);
        if (words.count == 0) continue;
        if (words.kept[0] == kStepWord) {
            const std::string name = stepName(line);
            const ReplayStep* step = name.empty() ? nullptr : findStep(name);
            if (name.empty()) {
                error("step takes the name of a step");
            } else if (!step) {
                error("unknown step " + quoted(name));
            } else if (depth >= kMaxReplayStepDepth) {
                error("step " + quoted(name) + " uses steps more than " +
                      std::to_string(kMaxReplayStepDepth) + " deep");
            } else {
                const std::size_t first = script.commands.size();
                readLines(step->lines, depth + 1, script, totalSeconds,
                          [&](int, const std::string& what) {
                              error("in step " + quoted(name) + ": " + what);
                          });
                for (std::size_t i = first; i < script.commands.size(); ++i) {
                    script.commands[i].line = lineNumber;
                }
            }
            continue;
        }
        const CommandShape* shape = nullptr;
        for (const CommandShape& candidate : kCommands) {
            if (candidate.word == words.kept[0]) shape = &candidate;
        }
        if (!shape) {
            error("unknown command " + quoted(words.kept[0]));
            continue;
        }
        ReplayCommand command;
        command.kind = shape->kind;
        command.line = lineNumber;
        if (auto problem = readArguments(*shape, words, command);
            problem || (problem = totalProblem(command, totalSeconds))) {
            error(*problem);
            continue;
        }
        script.commands.push_back(std::move(command));
    }
}

}  // namespace

// Replaces the earlier set. Steps are looked up while parsing, so a script that has already been
// parsed does not change.
void setReplaySteps(std::span<const ReplayStep> steps) {
    g_steps = steps;
}

ReplayScript parseReplayScript(std::string_view text) {
    ReplayScript script;
    if (text.size() > kMaxReplayScriptBytes) {
        script.errors.push_back("the script is " + std::to_string(text.size()) +
                                " bytes long; at most " + std::to_string(kMaxReplayScriptBytes) +
                                " are read");
        return script;
    }
    // Some editors start a UTF-8 file with a byte-order mark.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::size_t uncounted = 0;
    double totalSeconds = 0.0;
    readLines(text, 0, script, totalSeconds, [&](int lineNumber, const std::string& what) {
        if (script.errors.size() < kMaxReplayErrors) {
            script.errors.push_back("line " + std::to_string(lineNumber) + ": " + what);
        } else {
            ++uncounted;
        }
    });
    if (uncounted > 0) {
        script.errors.push_back("and " + std::to_string(uncounted) + " more line" +
                                (uncounted == 1 ? "" : "s") + " that cannot be read");
    }
    return script;
}

// Returns how many commands were played. A stop is looked for between commands, so one that comes
// during a command still lets its remaining driver calls go out, and that command is counted.
std::size_t runReplay(const ReplayScript& script, ReplayDriver& driver) {
    const double frame = driver.frameSeconds();
    std::size_t played = 0;
    for (const ReplayCommand& command : script.commands) {
        if (driver.stopRequested()) break;
        switch (command.kind) {
            case Kind::Wait:
                driver.advance(command.seconds);
                break;
            case Kind::Tap:
                driver.touchDown(command.from, command.finger);
                // A frame between press and release lets the game see the finger down; the one
                // after delivers the release before the next command.
                driver.advance(frame);
                driver.touchUp(command.from, command.finger);
                driver.advance(frame);
                break;
            case Kind::Down:
                // Down, move and up pass no time themselves, so with FixedStepDriver they stay
                // queued until a later command advances.
                driver.touchDown(command.from, command.finger);
                break;
            case Kind::Move:
                driver.touchMove(command.from, command.finger);
                break;
            case Kind::Up:
                driver.touchUp(command.from, command.finger);
                break;
            case Kind::Drag: {
                driver.touchDown(command.from, command.finger);
                driver.advance(frame);
                // The parser never stores fewer than 1, but a script built in code might; this
                // avoids dividing by zero below.
                const int steps = command.steps > 0 ? command.steps : kDefaultDragSteps;
                for (int i = 1; i <= steps; ++i) {
                    const float t = static_cast<float>(i) / static_cast<float>(steps);
                    // The last move lands exactly on the end point, free of rounding.
                    driver.touchMove(
                        i == steps ? command.to : command.from + (command.to - command.from) * t,
                        command.finger);
                    // With the defaults each step is 0.3 / 10 = 0.03 s. FixedStepDriver carries
                    // the remainder, so the first three steps run 2, 2 and 1 frames and the whole
                    // drag keeps its length.
                    driver.advance(command.seconds / steps);
                }
                driver.touchUp(command.to, command.finger);
                driver.advance(frame);
                break;
            }
            case Kind::Back:
                driver.backKey();
                break;
            case Kind::Background:
                driver.background();
                break;
            case Kind::Foreground:
                driver.foreground();
                break;
            case Kind::Shot:
                // Runs no frame first, so with FixedStepDriver a touch queued just before, without
                // a wait, has not reached the game yet.
                driver.shot(command.name);
                break;
        }
        ++played;
    }
    return played;
}

}  // namespace eng
