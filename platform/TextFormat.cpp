#include "TextFormat.h"

namespace Quillet {

namespace {
template <typename Char>
std::basic_string<Char> FormatImpl(std::basic_string_view<Char> pattern,
                                   std::initializer_list<std::basic_string_view<Char>> args) {
    std::basic_string<Char> result;
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == Char('%') && i + 1 < pattern.size()) {
            if (pattern[i + 1] == Char('s')) {
                if (next != args.end()) result += *next++;
                ++i;
                continue;
            }
            if (pattern[i + 1] == Char('%')) {
                result += Char('%');
                ++i;
                continue;
            }
        }
        result += pattern[i];
    }
    return result;
}
} // namespace

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    return FormatImpl<char>(pattern, args);
}

std::u16string Format(std::u16string_view pattern,
                      std::initializer_list<std::u16string_view> args) {
    return FormatImpl<char16_t>(pattern, args);
}

} // namespace Quillet
