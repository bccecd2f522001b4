#include "engine/core/replay_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace eng {
namespace {

constexpr int kDefaultDragSteps = 10;
constexpr double kDefaultDragSeconds = 0.3;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kFarthestCoordinate = 1e30;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

using Kind = ReplayCommand::Kind;

// How many numbers each command takes (at least, at most) and what follows them.
struct CommandShape {
    std::string_view word;
    Kind kind;
    int minNumbers;
    int maxNumbers;
    bool takesName;
};

constexpr CommandShape kCommands[] = {
    {"wait", Kind::Wait, 1, 1, false},
    {"tap", Kind::Tap, 2, 2, false},
    {"down", Kind::Down, 2, 2, false},
    {"move", Kind::Move, 2, 2, false},
    {"up", Kind::Up, 2, 2, false},
    {"drag", Kind::Drag, 4, 6, false},
    {"back", Kind::Back, 0, 0, false},
    {"background", Kind::Background, 0, 0, false},
    {"foreground", Kind::Foreground, 0, 0, false},
    {"shot", Kind::Shot, 0, 0, true},
};

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
            ++end;
        }
        if (end > i) words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// A driver plays time one frame at a time: a duration that a frame no longer shortens
// would never be used up.
bool neverFinishes(double seconds) {
    return seconds - kFrameSeconds == seconds;
}

std::optional<double> parseNumber(std::string_view word) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Fills `command` from the words after the command word; an error text when they do not fit.
std::optional<std::string> readArguments(const CommandShape& shape,
                                         const std::vector<std::string_view>& args,
                                         ReplayCommand& command) {
    const auto count = static_cast<int>(args.size());
    if (shape.takesName) {
        if (count != 1) return std::string(shape.word) + " takes one file name";
        const std::string_view name = args[0];
        if (name.find('/') != std::string_view::npos || name.size() <= 4 ||
            name.substr(name.size() - 4) != ".png") {
            return "shot takes a plain file name ending in .png, got \"" + std::string(name) + "\"";
        }
        command.name = std::string(name);
        return std::nullopt;
    }
    if (count < shape.minNumbers || count > shape.maxNumbers) {
        const std::string expected =
            shape.minNumbers == shape.maxNumbers
                ? std::to_string(shape.minNumbers)
                : std::to_string(shape.minNumbers) + " to " + std::to_string(shape.maxNumbers);
        return std::string(shape.word) + " takes " + expected + " numbers, got " +
               std::to_string(count);
    }
    std::vector<double> numbers;
    for (std::string_view arg : args) {
        const auto number = parseNumber(arg);
        if (!number) return "\"" + std::string(arg) + "\" is not a number";
        numbers.push_back(*number);
    }
    // Points are design units: far off the screen is still a point (the main menu draws its
    // description button 80 million units up); near a float's range it is a typing slip that
    // would touch at infinity.
    const int points = shape.kind == Kind::Wait ? 0 : std::min(count, 4);
    for (int i = 0; i < points; ++i) {
        if (std::abs(numbers[std::size_t(i)]) > kFarthestCoordinate) {
            return "\"" + std::string(args[std::size_t(i)]) +
                   "\" is too far off the screen for a point";
        }
    }
    switch (shape.kind) {
        case Kind::Wait:
            if (numbers[0] < 0) return std::string("wait takes seconds of 0 or more");
            if (neverFinishes(numbers[0])) {
                return "wait " + std::string(args[0]) + " could never finish";
            }
            command.seconds = numbers[0];
            break;
        case Kind::Drag:
            command.from = {static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
            command.to = {static_cast<float>(numbers[2]), static_cast<float>(numbers[3])};
            command.steps = kDefaultDragSteps;
            command.seconds = kDefaultDragSeconds;
            if (count > 4) {
                if (numbers[4] < 1 || numbers[4] != std::floor(numbers[4]) || numbers[4] > 100000) {
                    return std::string("drag takes a whole number of steps, 1 or more");
                }
                command.steps = static_cast<int>(numbers[4]);
            }
            if (count > 5) {
                if (numbers[5] < 0) return std::string("drag takes seconds of 0 or more");
                if (neverFinishes(numbers[5])) {
                    return "drag over " + std::string(args[5]) + " seconds could never finish";
                }
                command.seconds = numbers[5];
            }
            break;
        default:
            if (count == 2) {
                command.from = {static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
                command.to = command.from;
            }
            break;
    }
    return std::nullopt;
}

}  // namespace

ReplayScript parseReplayScript(std::string_view text) {
    ReplayScript script;
    // Some editors start a UTF-8 file with a byte-order mark.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const auto words = splitWords(line);
        if (words.empty()) continue;
        const auto error = [&](const std::string& what) {
            script.errors.push_back("line " + std::to_string(lineNumber) + ": " + what);
        };
        const CommandShape* shape = nullptr;
        for (const CommandShape& candidate : kCommands) {
            if (candidate.word == words[0]) shape = &candidate;
        }
        if (!shape) {
            error("unknown command \"" + std::string(words[0]) + "\"");
            continue;
        }
        ReplayCommand command;
        command.kind = shape->kind;
        command.line = lineNumber;
        const std::vector<std::string_view> args(words.begin() + 1, words.end());
        if (const auto problem = readArguments(*shape, args, command)) {
            error(*problem);
            continue;
        }
        script.commands.push_back(std::move(command));
    }
    return script;
}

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
                driver.touchDown(command.from);
                driver.advance(frame);
                driver.touchUp(command.from);
                driver.advance(frame);
                break;
            case Kind::Down:
                driver.touchDown(command.from);
                break;
            case Kind::Move:
                driver.touchMove(command.from);
                break;
            case Kind::Up:
                driver.touchUp(command.from);
                break;
            case Kind::Drag: {
                driver.touchDown(command.from);
                driver.advance(frame);
                const int steps = command.steps > 0 ? command.steps : kDefaultDragSteps;
                for (int i = 1; i <= steps; ++i) {
                    const float t = static_cast<float>(i) / static_cast<float>(steps);
                    // The last move lands exactly on the end point, free of rounding.
                    driver.touchMove(i == steps ? command.to
                                                : command.from + (command.to - command.from) * t);
                    driver.advance(command.seconds / steps);
                }
                driver.touchUp(command.to);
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
                driver.shot(command.name);
                break;
        }
        ++played;
    }
    return played;
}

}  // namespace eng
