#pragma once
// Ordering the picture list by name or by capture time.

#include "platform/DateTime.h"

#include <QCollator>
#include <QLocale>

#include <string>
#include <vector>

namespace Quillet {

// Insertion sort in place: each item goes left past every item it passes. Returns true
// when at least one item moved.
template <class T, class TPasses> bool InsertionSort(std::vector<T>& items, TPasses passes) {
    bool moved = false;
    for (size_t i = 1; i < items.size(); ++i) {
        size_t p = i;
        while (p > 0 && passes(items[i], items[p - 1]))
            --p;
        if (p == i) continue;
        moved = true;
        T item = std::move(items[i]);
        for (size_t k = i; k > p; --k)
            items[k] = std::move(items[k - 1]);
        items[p] = std::move(item);
    }
    return moved;
}

// The alphabetical rule: the locale's comparison of the names, ignoring letter case and
// reading digits as text ("Bild 10" before "Bild 2"). Equal names keep their order.
class TNameOrder {
public:
    explicit TNameOrder(const QLocale& locale = QLocale());
    // True when the name a passes the name b.
    bool operator()(const std::string& a, const std::string& b) const;

private:
    QCollator FCollator;
};

// The chronological rule: a passes every item of a later or the same time, so a group of
// equal times is reversed by each sort.
inline bool TimePasses(TDateTime a, TDateTime b) {
    return b >= a;
}

} // namespace Quillet
