// settime's TIME in the module over Qt Core: ISO 8601 or the form of the user's locale.

#include "TimeArgument.h"
#include "core/CaptureTimeText.h"

#include <QLocale>
#include <QString>

namespace Quillet::Cli {

TTimeArgument ReadTimeArgument(const std::string& text, TDateTime& value) {
    return TryParseCaptureTime(QString::fromStdString(text), QLocale(), value)
               ? TTimeArgument::taRead
               : TTimeArgument::taNonsense;
}

} // namespace Quillet::Cli
