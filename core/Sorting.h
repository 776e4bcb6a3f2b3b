#pragma once
// Ordering the picture list by name or by capture time.

#include "platform/DateTime.h"

#include <QLocale>

#include <string>
#include <vector>

namespace Quillet {

// The collation of the name order: German, whatever the system's locale, as the program
// speaks German and shows its dates in German forms ("Äpfel" before "zebra" also under C).
QLocale NameOrderLocale();

// The alphabetical order of names as positions into names: the locale's comparison, ignoring
// letter case and reading digits as text ("Bild 10" before "Bild 2"). Equal names keep
// their order.
std::vector<size_t> NameOrder(const std::vector<std::string>& names,
                              const QLocale& locale = NameOrderLocale());

// The chronological order of times as positions into times: earlier first, and equal
// times in the alphabetical order of their names (NameOrder), so that a burst of pictures
// taken in one second keeps the order of the camera's numbers.
std::vector<size_t> TimeOrder(const std::vector<TDateTime>& times,
                              const std::vector<std::string>& names,
                              const QLocale& locale = NameOrderLocale());

// Puts items into order (positions of the old items, first to last). Returns true when at
// least one item moved.
template <class T> bool ApplyOrder(std::vector<T>& items, const std::vector<size_t>& order) {
    bool moved = false;
    std::vector<T> ordered;
    ordered.reserve(items.size());
    for (size_t i = 0; i < order.size(); ++i) {
        moved = moved || order[i] != i;
        ordered.push_back(std::move(items[order[i]]));
    }
    items = std::move(ordered);
    return moved;
}

// Sorts items alphabetically by nameOf(item); true when at least one item moved.
template <class T, class TNameOf>
bool SortByName(std::vector<T>& items, TNameOf nameOf, const QLocale& locale = NameOrderLocale()) {
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const T& item : items)
        names.push_back(nameOf(item));
    return ApplyOrder(items, NameOrder(names, locale));
}

// Sorts items chronologically by timeOf(item), equal times by nameOf(item); true when at
// least one item moved.
template <class T, class TTimeOf, class TNameOf>
bool SortByTime(std::vector<T>& items, TTimeOf timeOf, TNameOf nameOf,
                const QLocale& locale = NameOrderLocale()) {
    std::vector<TDateTime> times;
    std::vector<std::string> names;
    times.reserve(items.size());
    names.reserve(items.size());
    for (const T& item : items) {
        times.push_back(timeOf(item));
        names.push_back(nameOf(item));
    }
    return ApplyOrder(items, TimeOrder(times, names, locale));
}

} // namespace Quillet
