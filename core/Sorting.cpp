#include "Sorting.h"

#include "platform/TextConv.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace Quillet {

QLocale NameOrderLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}

std::vector<size_t> NameOrder(const std::vector<std::string>& names, const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    std::vector<QString> texts;
    texts.reserve(names.size());
    for (const std::string& name : names)
        texts.push_back(QString::fromStdString(BytesToDisplayText(name)));
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), size_t(0));
    if (locale.language() == QLocale::C) {
        // Qt's C collator compares ignoring case but its sort keys keep the case: there each
        // comparison collates the names, converted once.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return collator.compare(texts[a], texts[b]) < 0;
        });
        return order;
    }
    // One collation key per name: comparing keys is comparing the names, without converting
    // and collating both names again on every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString& text : texts)
        keys.push_back(collator.sortKey(text));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

std::vector<size_t> TimeOrder(const std::vector<TDateTime>& times,
                              const std::vector<std::string>& names, const QLocale& locale) {
    std::vector<size_t> nameRank(names.size());
    const std::vector<size_t> byName = NameOrder(names, locale);
    for (size_t rank = 0; rank < byName.size(); ++rank)
        nameRank[byName[rank]] = rank;
    std::vector<size_t> order(times.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return times[a] != times[b] ? times[a] < times[b] : nameRank[a] < nameRank[b];
    });
    return order;
}

} // namespace Quillet
