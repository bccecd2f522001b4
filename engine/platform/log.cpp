#include "engine/platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace {

struct LogState {
    // Recursive so that a sink which itself logs cannot deadlock the process.
    std::recursive_mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::vector<std::pair<int, Log::PlatformSink>> platformSinks;
    int nextId = 1;
    std::ofstream file;
    bool stderrEnabled = true;
};

LogState& state() {
    static LogState s;
    return s;
}

// Formats into a buffer that grows for long lines, so nothing is ever cut off.
std::string formatLine(const char* prefix, const char* format, va_list args) {
    std::string line = prefix;
    const std::size_t start = line.size();
    char stackBuffer[512];
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    if (needed < 0) return line + "(unformattable log line)";
    if (static_cast<std::size_t>(needed) < sizeof stackBuffer) {
        line.append(stackBuffer, static_cast<std::size_t>(needed));
    } else {
        line.resize(start + static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(line.data() + start, static_cast<std::size_t>(needed) + 1, format, args);
        line.resize(start + static_cast<std::size_t>(needed));
    }
    return line;
}

std::string_view withoutTrailingNewlines(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatLine("", format, args);
    va_end(args);
    Log::write(line);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatLine("warning: ", format, args);
    va_end(args);
    Log::write(line);
}

void platformLog(const char* level, const char* tag, const char* message) {
    const std::string_view text = withoutTrailingNewlines(message ? message : "");
    const char* lvl = level ? level : "D";
    const char* tg = tag ? tag : "";
    std::vector<std::pair<int, Log::PlatformSink>> sinks;
    bool toStderr = false;
    {
        std::lock_guard lock(state().mutex);
        sinks = state().platformSinks;
        toStderr = state().stderrEnabled;
    }
    for (const auto& [id, sink] : sinks) sink(lvl, tg, text);
    if (toStderr) {
        std::fprintf(stderr, "%s/%s: %.*s\n", lvl, tg, static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
    }
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

int Log::addPlatformSink(PlatformSink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.platformSinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
    std::erase_if(s.platformSinks, [id](const auto& entry) { return entry.first == id; });
}

bool Log::openFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::out | std::ios::trunc);
    if (!s.file.is_open()) {
        s.file.clear();
        logWarning("cannot open the log file %s", path.c_str());
        return false;
    }
    return true;
}

void Log::setStderrEnabled(bool enabled) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

void Log::write(std::string_view line) {
    line = withoutTrailingNewlines(line);
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.stderrEnabled) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
    }
    if (s.file.is_open()) {
        s.file.write(line.data(), static_cast<std::streamsize>(line.size()));
        s.file.put('\n');
        s.file.flush();
    }
    // A copy, so a sink may add or remove sinks while it runs.
    const auto sinks = s.sinks;
    for (const auto& [id, sink] : sinks) sink(line);
}

}  // namespace eng
