#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace bridge {

/// The host application as the game sees it: static methods looked up by name on a class.
class HostInterface {
public:
    virtual ~HostInterface() = default;

    /// Looks up the static method `method` with JNI signature `signature` on `className` and,
    /// when found, calls it (with `argument` as the one 64-bit parameter, if given). Returns
    /// whether the method was found and called. Never throws.
    virtual bool callStatic(const char* className, const char* method, const char* signature,
                            std::optional<std::int64_t> argument) = 0;
};

/// Installs the process-wide host and hands back the previous one (null means the default
/// host, which finds nothing).
std::unique_ptr<HostInterface> setHost(std::unique_ptr<HostInterface> newHost);

/// The current host; the default one finds no method.
HostInterface& host();

/// How a host that stands in for the phone's writes a request to its log: "method()", or
/// "method(N)" with the one argument.
std::string requestLine(const char* method, std::optional<std::int64_t> argument);

}  // namespace bridge
