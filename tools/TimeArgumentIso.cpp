// settime's TIME in the module without Qt: ISO 8601 here, any other form in the module
// that has the locale's data.

#include "TimeArgument.h"
#include "core/CaptureTimeEdit.h"

namespace Quillet::Cli {

TTimeArgument ReadTimeArgument(const std::string& text, TDateTime& value) {
    return TryParseIsoCaptureTime(text, value) ? TTimeArgument::taRead
                                               : TTimeArgument::taForLocaleModule;
}

} // namespace Quillet::Cli
