#pragma once
// The one reader of ASCII digits, for text of any character width (std::string_view,
// std::u16string_view, a byte vector): dates and times in names, metadata and typed fields,
// time shifts, lengths in text chunks.

#include <cstddef>

namespace Quillet {

template <typename Char> constexpr bool IsAsciiDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

// The value of a hexadecimal digit of either case, else -1.
template <typename Char> constexpr int HexDigitValue(Char c) {
    if (IsAsciiDigit(c)) return int(c - Char('0'));
    if (c >= Char('a') && c <= Char('f')) return int(c - Char('a')) + 10;
    if (c >= Char('A') && c <= Char('F')) return int(c - Char('A')) + 10;
    return -1;
}

template <typename Text> constexpr bool DigitAt(const Text& text, size_t at) {
    return at < text.size() && IsAsciiDigit(text[at]);
}

// Reads the digits at text[at], at most maxDigits of them (few enough for Int), and moves at
// past them. False, leaving at and value as they were, when fewer than minDigits are there.
template <typename Text, typename Int>
constexpr bool ReadDigits(const Text& text, size_t& at, size_t minDigits, size_t maxDigits,
                          Int& value) {
    Int read = 0;
    size_t n = 0;
    for (; n < maxDigits && DigitAt(text, at + n); ++n)
        read = read * 10 + Int(text[at + n] - '0');
    if (n < minDigits) return false;
    at += n;
    value = read;
    return true;
}

} // namespace Quillet
