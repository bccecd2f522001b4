#include "desktop/monkey.h"

#include <random>

namespace {

using Kind = eng::ReplayCommand::Kind;

// How often each kind of event comes, out of the sum of the weights.
struct EventWeight {
    Kind kind;
    int weight;
};

constexpr EventWeight kEvents[] = {
    {Kind::Tap, 50}, {Kind::Drag, 25}, {Kind::Wait, 15}, {Kind::Back, 6}, {Kind::Background, 4},
};

}  // namespace

eng::ReplayScript monkeyScript(int events, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<float> x(0.0f, 768.0f);
    std::uniform_real_distribution<float> y(0.0f, 1024.0f);
    std::uniform_real_distribution<double> idle(0.05, 1.5);
    std::uniform_int_distribution<int> steps(2, 12);
    int total = 0;
    for (const EventWeight& event : kEvents) total += event.weight;
    std::uniform_int_distribution<int> pick(0, total - 1);

    eng::ReplayScript script;
    for (int i = 0; i < events; ++i) {
        int roll = pick(random);
        Kind kind = kEvents[0].kind;
        for (const EventWeight& event : kEvents) {
            if (roll < event.weight) {
                kind = event.kind;
                break;
            }
            roll -= event.weight;
        }
        eng::ReplayCommand command;
        command.kind = kind;
        command.line = i + 1;
        command.from = {x(random), y(random)};
        command.to = {x(random), y(random)};
        command.steps = steps(random);
        command.seconds = idle(random);
        script.commands.push_back(command);
        // The game never stays in the background: the phone always brings it back.
        if (kind == Kind::Background) {
            command.kind = Kind::Foreground;
            script.commands.push_back(command);
        }
    }
    return script;
}
