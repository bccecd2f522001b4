#include "engine/platform/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace {

// Each sink in its own allocation: a sink that adds another while it runs stays where it is.
template <class SinkFunction>
struct Entry {
    int id;
    SinkFunction sink;
    /// The line being written when it was removed; it still hears that one.
    std::uint64_t removedAtLine = kNotRemoved;
    static constexpr std::uint64_t kNotRemoved = ~std::uint64_t(0);
    bool removed() const { return removedAtLine != kNotRemoved; }
};

template <class SinkFunction>
using SinkList = std::vector<std::unique_ptr<Entry<SinkFunction>>>;

struct LogState {
    // Recursive so that a sink which itself logs cannot deadlock the process.
    std::recursive_mutex mutex;
    SinkList<Log::Sink> sinks;
    SinkList<Log::PlatformSink> platformSinks;
    /// Lines being handed to sinks now (a sink may log); sinks removed meanwhile go after.
    int writing = 0;
    /// Lines handed out so far; the latest is the one a removal happens in.
    std::uint64_t lines = 0;
    int nextId = 1;
    std::ofstream file;
    bool stderrEnabled = true;
    bool stderrWarningsOnly = false;
};

LogState& state() {
    static LogState s;
    return s;
}

// Hands a line to the sinks there were when it came, without copying the list: a sink may
// add sinks (they get the lines after) or remove any (it still gets this line, no later one,
// and goes once no line is being written). Called with the state's lock held.
template <class SinkFunction, class Call>
void callSinks(LogState& s, SinkList<SinkFunction>& sinks, const Call& call) {
    const std::size_t count = sinks.size();
    const std::uint64_t line = ++s.lines;
    ++s.writing;
    for (std::size_t i = 0; i < count; ++i) {
        Entry<SinkFunction>& entry = *sinks[i];
        if (entry.removedAtLine >= line) call(entry.sink);
    }
    if (--s.writing == 0) {
        std::erase_if(s.sinks, [](const auto& e) { return e->removed(); });
        std::erase_if(s.platformSinks, [](const auto& e) { return e->removed(); });
    }
}

bool showsOnStderr(const LogState& s, bool warning) {
    return s.stderrEnabled && (warning || !s.stderrWarningsOnly);
}

// The file gets `parts` as one line; called with the state's lock held.
void writeToFile(LogState& s, std::initializer_list<std::string_view> parts) {
    if (!s.file.is_open()) return;
    for (const std::string_view part : parts) {
        s.file.write(part.data(), static_cast<std::streamsize>(part.size()));
    }
    s.file.put('\n');
    s.file.flush();
}

std::string_view withoutTrailingNewlines(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// The lines this thread keeps back (HoldLogLines), if it keeps any.
thread_local std::vector<HeldLogLine>* t_held = nullptr;

// Hands one finished line to standard error, the file and the sinks.
void writeLine(std::string_view line, bool warning) {
    line = withoutTrailingNewlines(line);
    if (t_held) {
        t_held->push_back({std::string(line), warning});
        return;
    }
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (showsOnStderr(s, warning)) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
    }
    writeToFile(s, {line});
    callSinks(s, s.sinks, [line](const Log::Sink& sink) { sink(line); });
}

bool isWarningLevel(const char* level) {
    return std::strcmp(level, "W") == 0 || std::strcmp(level, "E") == 0 ||
           std::strcmp(level, "F") == 0;
}

// Formats one line behind its prefix and writes it. A line that fits the stack buffer (nearly
// every line) builds no string; a longer one grows a string, so nothing is ever cut off.
void writeFormatted(const char* prefix, bool warning, const char* format, va_list args) {
    char buffer[1024];
    const int start = std::snprintf(buffer, sizeof buffer, "%s", prefix);
    const auto room = sizeof buffer - static_cast<std::size_t>(start);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(buffer + start, room, format, copy);
    va_end(copy);
    if (needed < 0) {
        writeLine(std::string(prefix) + "(unformattable log line)", warning);
        return;
    }
    const auto length = static_cast<std::size_t>(needed);
    if (length < room) {
        writeLine(std::string_view(buffer, static_cast<std::size_t>(start) + length), warning);
        return;
    }
    std::string line = prefix;
    line.resize(static_cast<std::size_t>(start) + length + 1);
    std::vsnprintf(line.data() + start, length + 1, format, args);
    line.resize(static_cast<std::size_t>(start) + length);
    writeLine(line, warning);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted("", false, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted("warning: ", true, format, args);
    va_end(args);
}

HoldLogLines::HoldLogLines(std::vector<HeldLogLine>& lines) : m_outer(t_held) {
    t_held = &lines;
}

HoldLogLines::~HoldLogLines() {
    t_held = m_outer;
}

void writeHeldLines(const std::vector<HeldLogLine>& lines) {
    for (const HeldLogLine& line : lines) writeLine(line.text, line.warning);
}

void platformLog(const char* level, const char* tag, const char* message) {
    const std::string_view text = withoutTrailingNewlines(message ? message : "");
    const char* lvl = level ? level : "D";
    const char* tg = tag ? tag : "";
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    callSinks(s, s.platformSinks, [&](const Log::PlatformSink& sink) { sink(lvl, tg, text); });
    if (showsOnStderr(s, isWarningLevel(lvl))) {
        std::fprintf(stderr, "%s/%s: %.*s\n", lvl, tg, static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
    }
    writeToFile(s, {lvl, "/", tg, ": ", text});
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.sinks.push_back(std::make_unique<Entry<Sink>>(Entry<Sink>{id, std::move(sink)}));
    return id;
}

int Log::addPlatformSink(PlatformSink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.platformSinks.push_back(
        std::make_unique<Entry<PlatformSink>>(Entry<PlatformSink>{id, std::move(sink)}));
    return id;
}

void Log::removeSink(int id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const auto matches = [id](const auto& entry) { return entry->id == id; };
    if (s.writing > 0) {
        // A line is being handed out (perhaps by this very sink): it goes after.
        const auto mark = [&](auto& list) {
            for (auto& entry : list) {
                if (matches(entry) && !entry->removed()) entry->removedAtLine = s.lines;
            }
        };
        mark(s.sinks);
        mark(s.platformSinks);
        return;
    }
    std::erase_if(s.sinks, matches);
    std::erase_if(s.platformSinks, matches);
}

bool Log::openFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::out | std::ios::trunc);
    if (!s.file.is_open()) {
        const int error = errno;
        s.file.clear();
        logWarning("cannot open the log file %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

void Log::setStderrEnabled(bool enabled) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

void Log::setStderrWarningsOnly(bool warningsOnly) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.stderrWarningsOnly = warningsOnly;
}

void Log::write(std::string_view line) {
    writeLine(line, false);
}

}  // namespace eng
