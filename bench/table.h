#pragma once

// The benchmark table: every program part records its figures here, by section (one table
// in the output), row and column, and the table is printed once all benchmarks have run.
// A new figure is one record() call; sections, rows and columns appear in the order they
// were first recorded, after the sections listed in table.cpp's kSectionOrder.

#include <iosfwd>
#include <string>

namespace bench {

/// Sets one cell of the table (the last value recorded for a cell wins).
void record(const std::string& section, const std::string& row, const std::string& column,
            const std::string& value);
/// A number with `decimals` places.
void record(const std::string& section, const std::string& row, const std::string& column,
            double value, int decimals = 2);
/// A figure with its target: the value, "≤ limit" and whether it is met.
void recordTarget(const std::string& section, const std::string& row, const std::string& column,
                  double value, double limit, int decimals = 2);
/// A recorded number, or NaN when that cell holds none.
double recorded(const std::string& section, const std::string& row, const std::string& column);

/// Records the machine: its processor and threads, and the load average `when` (other work
/// on the machine slows the frames, engine and floor alike).
void recordMachine(const std::string& when);

/// Prints every section as a Markdown table.
void printTables(std::ostream& out);

}  // namespace bench
