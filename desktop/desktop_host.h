#pragma once

#include "bridge/host_interface.h"

namespace bridge {

/// The host of the desktop runner: every request is one line in the platform log, and the
/// exit dialog is a real yes/no question in the window that quits on yes. Headless, it only
/// logs. It accepts every method, as a phone host with all of them would.
class DesktopHost final : public HostInterface {
public:
    explicit DesktopHost(bool headless) : m_headless(headless) {}

    bool callStatic(const char* className, const char* method, const char* signature,
                    std::optional<std::int64_t> argument) override;

    void setHeadless(bool headless) { m_headless = headless; }
    bool isHeadless() const { return m_headless; }

private:
    bool m_headless;
};

}  // namespace bridge
