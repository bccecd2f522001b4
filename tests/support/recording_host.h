#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bridge/host_interface.h"

namespace bridge {

/// One host method call that took place.
struct HostCall {
    std::string className;
    std::string method;
    std::string signature;
    std::optional<std::int64_t> argument;

    bool operator==(const HostCall&) const = default;
};

/// A host for tests: keeps every call that took place, in order, and lets chosen methods be
/// missing so that their lookups fail.
class RecordingHost final : public HostInterface {
public:
    bool callStatic(const char* className, const char* method, const char* signature,
                    std::optional<std::int64_t> argument) override;

    /// Lookups of these method names fail from now on (replaces the earlier set).
    void setMissingMethods(std::set<std::string> methods) { m_missing = std::move(methods); }
    /// Every lookup fails, as with a host that lacks the activity class.
    void setClassMissing(bool missing) { m_classMissing = missing; }

    /// The calls that reached the host, oldest first.
    const std::vector<HostCall>& calls() const { return m_calls; }
    /// Just the method names of calls(), oldest first.
    std::vector<std::string> methods() const;
    /// Lookups that failed, by method name, oldest first.
    const std::vector<std::string>& failedLookups() const { return m_failed; }
    void clear();

private:
    std::vector<HostCall> m_calls;
    std::vector<std::string> m_failed;
    std::set<std::string> m_missing;
    bool m_classMissing = false;
};

}  // namespace bridge
