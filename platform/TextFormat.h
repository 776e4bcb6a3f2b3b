#pragma once
// Substitution of "%s" placeholders in the program's message patterns.

#include <initializer_list>
#include <string>
#include <string_view>

namespace Quillet {

// Replaces each "%s" of pattern by the next argument, in order; "%%" gives "%".
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);
std::u16string Format(std::u16string_view pattern, std::initializer_list<std::u16string_view> args);

} // namespace Quillet
