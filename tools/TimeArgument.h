#pragma once
// settime's TIME argument. The module without Qt reads ISO 8601 alone and hands the
// locale's forms on to the module over Qt Core, which reads every form the window takes.

#include "platform/DateTime.h"

#include <string>

namespace Quillet::Cli {

enum class TTimeArgument { taRead, taNonsense, taForLocaleModule };

TTimeArgument ReadTimeArgument(const std::string& text, TDateTime& value);

} // namespace Quillet::Cli
