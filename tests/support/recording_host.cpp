/*
 * Sorts each complete call into one of two lists: m_calls with a true result, or m_failed with a
 * false one when the class or method is set as missing.
 */
#include "support/recording_host.h"

namespace bridge {

bool RecordingHost::callStatic(const char* className, const char* method, const char* signature,
                               std::optional<std::int64_t> argument) {
    // A null name is refused without entering either list.
    if (!className || !method || !signature) return false;
    if (m_classMissing || m_missing.count(method) != 0) {
        m_failed.emplace_back(method);
        return false;
    }
    m_calls.push_back({className, method, signature, argument});
    return true;
}

std::vector<std::string> RecordingHost::methods() const {
    std::vector<std::string> names;
    names.reserve(m_calls.size());
    for (const HostCall& call : m_calls) names.push_back(call.method);
    return names;
}

// Forgets the records only; methods or a class set as missing stay missing.
void RecordingHost::clear() {
    m_calls.clear();
    m_failed.clear();
}

}  // namespace bridge
