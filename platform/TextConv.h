#pragma once
// Conversions between the program's text forms: UTF-8 (std::string), UTF-16
// (std::u16string) and Windows-1252 bytes found in older files.

#include <string>
#include <string_view>

namespace Quillet {

bool IsValidUtf8(std::string_view bytes);
// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::string Windows1252ToUtf8(std::string_view bytes);
// Bytes from a file as display text: UTF-8 when they are valid UTF-8, else Windows-1252.
std::string BytesToDisplayText(std::string_view bytes);
// A message text with each line break as a line feed alone: the messages break their lines
// with LF CR, the properties report with CR LF, and terminals and widgets want LF.
std::string MessageLines(std::string_view text);

} // namespace Quillet
