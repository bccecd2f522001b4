#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace eng {

/// A short name (an asset's file name) built in a buffer of its own, so a name made in a
/// touch frame allocates nothing. What does not fit in kCapacity characters is left out, and
/// overflowed() says so.
class NameBuffer {
public:
    static constexpr std::size_t kCapacity = 127;

    NameBuffer& append(std::string_view text);
    /// Appends the number in decimal.
    NameBuffer& append(int number);
    bool overflowed() const { return m_overflowed; }

    std::string_view view() const { return {m_text.data(), m_size}; }
    operator std::string_view() const { return view(); }
    /// The name, ending in a zero byte.
    const char* c_str() const { return m_text.data(); }

private:
    std::array<char, kCapacity + 1> m_text{};
    std::size_t m_size = 0;
    bool m_overflowed = false;
};

}  // namespace eng
