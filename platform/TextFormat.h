#pragma once
// Substitution of "%s" placeholders in the program's message patterns.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Quillet {

// Replaces each "%s" of pattern by the next argument, in order; "%%" gives "%".
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);
std::u16string Format(std::u16string_view pattern, std::initializer_list<std::u16string_view> args);

// The form of a message that counts count things, as German needs it: the singular for
// exactly one ("1 Bild"), the plural for any other count ("0 Bilder", "2 Bilder").
template <class TText> constexpr TText CountForm(int64_t count, TText one, TText many) {
    return count == 1 ? one : many;
}

} // namespace Quillet
