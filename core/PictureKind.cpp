#include "PictureKind.h"

#include <algorithm>
#include <initializer_list>

namespace Quillet {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char s, char t) {
        return s == ((t >= 'A' && t <= 'Z') ? char(t - 'A' + 'a') : t);
    });
}

bool EndsWithAny(std::string_view name, std::initializer_list<std::string_view> suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [name](std::string_view s) { return EndsWithIgnoringCase(name, s); });
}

} // namespace

bool IsPictureName(std::string_view name) {
    return EndsWithAny(name, {".bmp", ".gif", ".pcx", ".jpg", ".jpeg", ".png"});
}

bool IsJPEGName(std::string_view name) {
    return EndsWithAny(name, {".jpg", ".jpeg"});
}

} // namespace Quillet
