#include "Sorting.h"

#include "platform/TextConv.h"

namespace Quillet {

TNameOrder::TNameOrder(const QLocale& locale) : FCollator(locale) {
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    FCollator.setNumericMode(false);
    FCollator.setIgnorePunctuation(false);
}

bool TNameOrder::operator()(const std::string& a, const std::string& b) const {
    return FCollator.compare(QString::fromStdString(BytesToDisplayText(a)),
                             QString::fromStdString(BytesToDisplayText(b))) < 0;
}

} // namespace Quillet
