#pragma once
// Number formatting settings shared by the engine and the program. The program sets the
// decimal separator from the user's locale at start; the default is ".".

#include <string>
#include <string_view>

namespace Quillet {

struct TFormatSettings {
    char DecimalSeparator = '.';
};

// The process-wide settings; used from the one GUI thread only.
TFormatSettings& FormatSettings();

// Shortest general text of a value with 15 significant digits, with the decimal separator.
std::string FloatToStr(double value);
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloat(std::string_view text);

// Decimal integers with an optional sign and blanks around them; "$" or "0x" for hex.
bool TryStrToInt64(std::string_view text, int64_t& value);
bool TryStrToInt(std::string_view text, int& value);
int StrToInt(std::string_view text);

} // namespace Quillet
