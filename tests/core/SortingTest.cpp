// Ordering the list: the locale's alphabetical rule and the chronological rule, through
// the insertion sort the window uses.

#include "core/Sorting.h"

#include <gtest/gtest.h>

using namespace Quillet;

namespace {

struct TItem {
    std::string Name;
    TDateTime Time = 0;
    bool operator==(const TItem&) const = default;
};

std::vector<std::string> Names(const std::vector<TItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(item.Name);
    return names;
}

bool SortByName(std::vector<TItem>& items) {
    const TNameOrder order(QLocale(QLocale::German, QLocale::Germany));
    return InsertionSort(items,
                         [&](const TItem& a, const TItem& b) { return order(a.Name, b.Name); });
}

bool SortByTime(std::vector<TItem>& items) {
    return InsertionSort(items,
                         [](const TItem& a, const TItem& b) { return TimePasses(a.Time, b.Time); });
}

TEST(Sorting, AlphabeticalIsTextualCaseBlindAndStable) {
    std::vector<TItem> items = {{"Zebra.jpg"}, {"bild.jpg"},    {"Bild 2.jpg"}, {"Äpfel.png"},
                                {"Bild.JPG"},  {"Bild 10.jpg"}, {"apfel.png"}};
    EXPECT_TRUE(SortByName(items));
    EXPECT_EQ(Names(items),
              (std::vector<std::string>{"apfel.png", "Äpfel.png", "Bild 10.jpg", "Bild 2.jpg",
                                        "bild.jpg", "Bild.JPG", "Zebra.jpg"}));
    // An ordered list stays as it is and reports no move.
    EXPECT_FALSE(SortByName(items));

    std::vector<TItem> caseOnly = {{"Bild.JPG"}, {"bild.jpg"}};
    EXPECT_FALSE(SortByName(caseOnly));
    EXPECT_EQ(caseOnly[0].Name, "Bild.JPG");
}

TEST(Sorting, ChronologicalReversesEqualTimesEachTime) {
    std::vector<TItem> items = {{"c", 3.5}, {"a", 0}, {"b1", 2.25}, {"b2", 2.25}, {"d", 1}};
    EXPECT_TRUE(SortByTime(items));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"a", "d", "b2", "b1", "c"}));
    EXPECT_TRUE(SortByTime(items));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"a", "d", "b1", "b2", "c"}));

    std::vector<TItem> distinct = {{"a", 1}, {"b", 2}};
    EXPECT_FALSE(SortByTime(distinct));
    std::vector<TItem> one = {{"a", 1}}, none;
    EXPECT_FALSE(SortByTime(one));
    EXPECT_FALSE(SortByName(none));
}

} // namespace
