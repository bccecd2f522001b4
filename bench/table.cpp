/*
 * Gathers benchmark figures in one process-wide list of sections and prints them as Markdown
 * tables. The record functions all end in the text overload, which creates the section, row and
 * column on first use; the numeric one also keeps the raw value, so that recorded() can hand it
 * back for further sums. Nothing is printed until printTables() walks the list, and no lock guards
 * it, so calls must not overlap between threads.
 */
#include "bench/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

namespace bench {

namespace {

// Sections listed here print first, in this order; any other section follows.
constexpr const char* kSectionOrder[] = {
    "Frame cost per screen",   "Growth",  "Growth with what a frame draws",
    "Start and scene changes", "Capture", "Memory",
};

// The maps sort by key, so rows and columns hold the order of first recording for printing. Text
// lives in cells, and raw values in numbers.
struct Section {
    std::string name;
    std::vector<std::string> rows;
    std::vector<std::string> columns;
    std::map<std::pair<std::string, std::string>, std::string> cells;
    std::map<std::pair<std::string, std::string>, double> numbers;
};

std::vector<Section>& sections() {
    static std::vector<Section> all;
    return all;
}

// Finds the section or appends it. Appending may move the vector's storage, so a returned
// reference holds only until another new section is added.
Section& section(const std::string& name) {
    auto& all = sections();
    for (Section& s : all) {
        if (s.name == name) return s;
    }
    all.push_back({name, {}, {}, {}, {}});
    return all.back();
}

void remember(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

std::string formatted(double value, int decimals) {
    if (!std::isfinite(value)) return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "Growth" gives 1; a name not in the list gives the list's length, 6, so all such sections tie
// behind the listed ones.
int orderOf(const std::string& name) {
    const auto* begin = std::begin(kSectionOrder);
    const auto* end = std::end(kSectionOrder);
    const auto* found = std::find_if(begin, end, [&](const char* s) { return name == s; });
    return int(found - begin);
}

}  // namespace

void record(const std::string& sectionName, const std::string& row, const std::string& column,
            const std::string& value) {
    Section& s = section(sectionName);
    remember(s.rows, row);
    remember(s.columns, column);
    s.cells[{row, column}] = value;
}

void record(const std::string& sectionName, const std::string& row, const std::string& column,
            double value, int decimals) {
    record(sectionName, row, column, formatted(value, decimals));
    // Kept unrounded: 12.3456 shows as 12.35 in the table, yet recorded() returns 12.3456.
    section(sectionName).numbers[{row, column}] = value;
}

void recordTarget(const std::string& sectionName, const std::string& row, const std::string& column,
                  double value, double limit, int decimals) {
    record(sectionName, row, column, value, decimals);
    record(sectionName, row, "target", "≤ " + formatted(limit, decimals));
    // The raw value is compared, not the rounded text: 20000.4 against 20000 with no decimals
    // prints as 20000 but is not met. A NaN counts as not met.
    record(sectionName, row, "met", std::isfinite(value) && value <= limit ? "yes" : "NO");
}

double recorded(const std::string& sectionName, const std::string& row, const std::string& column) {
    const Section& s = section(sectionName);
    const auto found = s.numbers.find({row, column});
    return found == s.numbers.end() ? NAN : found->second;
}

void recordMachine(const std::string& when) {
    std::ifstream cpuInfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuInfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            // Only the first processor's line is used; the 2 skips the colon and the space after
            // it.
            record("Machine", "processor", "", line.substr(line.find(':') + 2));
            break;
        }
    }
    record("Machine", "hardware threads", "", double(std::thread::hardware_concurrency()), 0);
    double load[3] = {};
    // The row name includes `when`, so loads taken at different moments keep separate rows.
    // load[0] is the one-minute average.
    if (getloadavg(load, 3) == 3) record("Machine", "load average " + when, "", load[0]);
}

void printTables(std::ostream& out) {
    std::vector<const Section*> ordered;
    for (const Section& s : sections()) ordered.push_back(&s);
    // Stability keeps tied sections in the order they were first recorded.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Section* a, const Section* b) {
        return orderOf(a->name) < orderOf(b->name);
    });
    for (const Section* s : ordered) {
        out << "\n### " << s->name << "\n\n|  |";
        for (const std::string& column : s->columns) out << ' ' << column << " |";
        out << "\n|---|";
        for (std::size_t i = 0; i < s->columns.size(); ++i) out << "---:|";
        out << '\n';
        for (const std::string& row : s->rows) {
            out << "| " << row << " |";
            for (const std::string& column : s->columns) {
                const auto cell = s->cells.find({row, column});
                // A blank still fills a cell that was never recorded, so later values stay under
                // their own columns.
                out << ' ' << (cell == s->cells.end() ? "" : cell->second) << " |";
            }
            out << '\n';
        }
    }
}

}  // namespace bench
