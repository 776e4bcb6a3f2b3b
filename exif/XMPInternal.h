#pragma once
// Helpers shared by the parts of the XMP packet: the model, the reader and the writer.

#include "XMPUtils.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Vexa::Exif::XMPInternal {

inline constexpr const char* RDFNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr const char* XMLNamespace = "http://www.w3.org/XML/1998/namespace";

inline char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}
inline char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

inline int CompareText(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool SameText(std::u16string_view a, std::u16string_view b) {
    return CompareText(a, b) == 0;
}

inline bool SameTextA(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(char16_t(uint8_t(x))) == AsciiLower(char16_t(uint8_t(y)));
           });
}

inline bool IsArray(TXMPPropertyKind kind) {
    return kind == TXMPPropertyKind::xpAltArray || kind == TXMPPropertyKind::xpBagArray ||
           kind == TXMPPropertyKind::xpSeqArray;
}

inline std::u16string Wide(std::string_view text) {
    return Quillet::Utf8ToUtf16(text);
}

} // namespace Vexa::Exif::XMPInternal
