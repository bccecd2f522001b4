/*
 * Appends text and decimal numbers to a fixed buffer, cutting off what does not fit and keeping a
 * zero byte at the end.
 */
#include "engine/core/name_buffer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace eng {

NameBuffer& NameBuffer::append(std::string_view text) {
    const std::size_t room = kCapacity - m_size;
    const std::size_t kept = std::min(room, text.size());
    if (kept < text.size()) m_overflowed = true;
    std::memcpy(m_text.data() + m_size, text.data(), kept);
    m_size += kept;
    m_text[m_size] = '\0';
    return *this;
}

NameBuffer& NameBuffer::append(int number) {
    // The longest 32-bit int, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return append(std::string_view(digits, std::size_t(end - digits)));
}

}  // namespace eng
