#pragma once
// Checked arithmetic for sizes and offsets that come from untrusted files.

#include <cstdint>
#include <optional>

namespace Quillet {

// a + b, or nothing when the sum does not fit into T.
template <typename T> std::optional<T> CheckedAdd(T a, T b) {
    T result;
    if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
    return result;
}

// a * b, or nothing when the product does not fit into T.
template <typename T> std::optional<T> CheckedMul(T a, T b) {
    T result;
    if (__builtin_mul_overflow(a, b, &result)) return std::nullopt;
    return result;
}

// True when [offset, offset + size) lies inside [0, total).
inline bool RangeInside(int64_t offset, int64_t size, int64_t total) {
    if (offset < 0 || size < 0 || total < 0) return false;
    auto end = CheckedAdd<int64_t>(offset, size);
    return end && *end <= total;
}

} // namespace Quillet
