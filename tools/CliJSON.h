#pragma once
// JSON text for the commands' --json output.

#include "platform/TextConv.h"

#include <cstdio>
#include <string>

namespace Quillet::Cli {

// The text as a JSON string literal. Bytes that are not UTF-8 (a file name from an old
// card) are read as Windows-1252, so that the document stays valid JSON.
inline std::string JSONString(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : BytesToDisplayText(bytes)) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

} // namespace Quillet::Cli
