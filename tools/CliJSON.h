#pragma once
// JSON text for the commands' --json output.

#include "platform/TextConv.h"

#include <cstdio>
#include <string>

namespace Quillet::Cli {

namespace Detail {

// The length of the valid UTF-8 sequence at the start of text (shortest form, no
// surrogates, at most U+10FFFF), or 0 when it is not one.
inline size_t Utf8SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// text as a JSON string literal; a byte that is no part of valid UTF-8 becomes the escape
// of the lone surrogate U+DC00 + byte, as Python's "surrogateescape" reads file names.
inline std::string JSONLiteral(const std::string& text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const size_t length = Utf8SequenceLength(text, at);
        char escape[8];
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\udc%02x", c);
            out += escape;
            ++at;
            continue;
        }
        if (length > 1) {
            out.append(text, at, length);
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
        at += length;
    }
    return out + "\"";
}

} // namespace Detail

// A text value as a JSON string literal. Bytes that are not UTF-8 (a camera's text from an
// old card) are read as Windows-1252, as the window shows them.
inline std::string JSONString(const std::string& bytes) {
    return Detail::JSONLiteral(BytesToDisplayText(bytes));
}

// A file name as a JSON string literal that gives back its bytes: a valid UTF-8 name as it
// is, each byte of an invalid one as "\udcXX" (XX the byte, 80 to ff).
inline std::string JSONFileName(const std::string& name) {
    return Detail::JSONLiteral(name);
}

} // namespace Quillet::Cli
