#pragma once

#include <algorithm>

namespace eng {

/// Time counted since something started, the one way actions and one-shot timers count it:
/// frame steps summed in double, and "reached" with the same allowance for rounding. An
/// action and a timer of one duration, started together, therefore end in the same frame
/// however long they run.
class ElapsedTime {
public:
    void reset() { m_seconds = 0.0; }
    void add(double seconds) { m_seconds += std::max(0.0, seconds); }
    double seconds() const { return m_seconds; }
    /// Whether `durationSeconds` has passed (within the rounding of many small steps).
    bool reached(double durationSeconds) const { return m_seconds + kRounding >= durationSeconds; }
    /// How far past `durationSeconds` the count is (negative before it).
    double beyond(double durationSeconds) const { return m_seconds - durationSeconds; }

private:
    // Sums of 1/60 s drift by far less; a duration this close is reached.
    static constexpr double kRounding = 1e-5;
    double m_seconds = 0.0;
};

}  // namespace eng
