#include "CameraName.h"

namespace Quillet {

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Without blanks, control characters and the padding NULs some cameras leave at either end.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "NIKON" of "NIKON CORPORATION", "RICOH" of "RICOH IMAGING COMPANY, LTD.", "Trust" of
// "Trust.".
std::string_view FirstWord(std::string_view make) {
    size_t end = 0;
    while (end < make.size() && !IsBlank(make[end]) && make[end] != ',')
        ++end;
    while (end > 0 && make[end - 1] == '.')
        --end;
    return make.substr(0, end);
}

// Whether word stands in text as a word of its own or the start of one ("LEICA Q2",
// "KODAK Z740", "OM-1" for "OM"), whatever the letter case.
bool ContainsWord(std::string_view text, std::string_view word) {
    if (word.empty() || word.size() > text.size()) return false;
    for (size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (at > 0 && IsAsciiLetterOrDigit(text[at - 1])) continue;
        size_t i = 0;
        while (i < word.size() && FoldAscii(text[at + i]) == FoldAscii(word[i]))
            ++i;
        if (i == word.size()) return true;
    }
    return false;
}

} // namespace

std::string CameraName(std::string_view make, std::string_view model) {
    make = Trimmed(make);
    model = Trimmed(model);
    if (model.empty()) return std::string(make);
    const std::string_view maker = FirstWord(make);
    if (maker.empty() || ContainsWord(model, maker)) return std::string(model);
    return std::string(maker) + " " + std::string(model);
}

} // namespace Quillet
