// Ordering the list: the locale's alphabetical rule and the chronological rule. The expected
// orders are those of an insertion sort: each entry in turn goes left past every entry it
// passes.

#include "core/Sorting.h"

#include <QCollator>

#include <gtest/gtest.h>

#include <random>

using namespace Quillet;

namespace {

struct TItem {
    std::string Name;
    TDateTime Time = 0;
    int Id = 0;
};

const QLocale German(QLocale::German, QLocale::Germany);

std::vector<int> Ids(const std::vector<TItem>& items) {
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back(item.Id);
    return ids;
}

std::vector<std::string> Names(const std::vector<TItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(item.Name);
    return names;
}

bool ByName(std::vector<TItem>& items, const QLocale& locale = German) {
    return SortByName(
        items, [](const TItem& item) { return item.Name; }, locale);
}

bool ByTime(std::vector<TItem>& items, const QLocale& locale = German) {
    return SortByTime(
        items, [](const TItem& item) { return item.Time; },
        [](const TItem& item) { return item.Name; }, locale);
}

TEST(Sorting, AlphabeticalIsTextualCaseBlindAndStable) {
    std::vector<TItem> items = {{"Zebra.jpg"}, {"bild.jpg"},    {"Bild 2.jpg"}, {"Äpfel.png"},
                                {"Bild.JPG"},  {"Bild 10.jpg"}, {"apfel.png"}};
    EXPECT_TRUE(ByName(items));
    EXPECT_EQ(Names(items),
              (std::vector<std::string>{"apfel.png", "Äpfel.png", "Bild 10.jpg", "Bild 2.jpg",
                                        "bild.jpg", "Bild.JPG", "Zebra.jpg"}));
    // An ordered list stays as it is and reports no move.
    EXPECT_FALSE(ByName(items));

    // The C locale (LANG unset) orders by character codes, still ignoring case.
    EXPECT_TRUE(ByName(items, QLocale::c()));
    EXPECT_EQ(Names(items),
              (std::vector<std::string>{"apfel.png", "Bild 10.jpg", "Bild 2.jpg", "bild.jpg",
                                        "Bild.JPG", "Zebra.jpg", "Äpfel.png"}));

    std::vector<TItem> caseOnly = {{"Bild.JPG"}, {"bild.jpg"}};
    EXPECT_FALSE(ByName(caseOnly));
    EXPECT_EQ(caseOnly[0].Name, "Bild.JPG");

    // Names that are not UTF-8 sort as Windows-1252 text ("\xE4" is "ä").
    std::vector<TItem> ansi = {{"b.jpg"}, {"\xE4.jpg"}, {"B.JPG"}, {"a.jpg"}};
    EXPECT_TRUE(ByName(ansi));
    EXPECT_EQ(Names(ansi), (std::vector<std::string>{"a.jpg", "\xE4.jpg", "b.jpg", "B.JPG"}));
}

// A burst of one second keeps the camera's numbers in order, however the list stood and
// however often it is sorted.
TEST(Sorting, ChronologicalKeepsEqualTimesInNameOrder) {
    std::vector<TItem> items = {{"c", 3.5},         {"a", 0}, {"DSC_0003", 2.25},
                                {"dsc_0001", 2.25}, {"d", 1}, {"DSC_0002", 2.25}};
    EXPECT_TRUE(ByTime(items));
    EXPECT_EQ(Names(items),
              (std::vector<std::string>{"a", "d", "dsc_0001", "DSC_0002", "DSC_0003", "c"}));
    EXPECT_FALSE(ByTime(items));

    // Groups of equal times apart from each other, each in name order on its own.
    std::vector<TItem> groups = {{"x1", 5}, {"y3", 2}, {"x2", 5}, {"z", 0},
                                 {"y2", 2}, {"x3", 5}, {"y1", 2}};
    EXPECT_TRUE(ByTime(groups));
    EXPECT_EQ(Names(groups), (std::vector<std::string>{"z", "y1", "y2", "y3", "x1", "x2", "x3"}));

    std::vector<TItem> distinct = {{"a", 1}, {"b", 2}};
    EXPECT_FALSE(ByTime(distinct));
    std::vector<TItem> one = {{"a", 1}}, none;
    EXPECT_FALSE(ByTime(one));
    EXPECT_FALSE(ByName(none));
}

// The insertion sort, step by step as the window has always run it.
template <class TPasses> bool InsertionSort(std::vector<TItem>& items, TPasses passes) {
    bool moved = false;
    for (size_t i = 1; i < items.size(); ++i) {
        size_t p = i;
        while (p > 0 && passes(items[i], items[p - 1]))
            --p;
        if (p == i) continue;
        moved = true;
        std::rotate(items.begin() + p, items.begin() + i, items.begin() + i + 1);
    }
    return moved;
}

// Long lists full of equal keys end exactly as the insertion sort leaves them.
class SortingLocale : public testing::TestWithParam<const char*> {};

TEST_P(SortingLocale, SameOrderAsTheInsertionSortOnLongLists) {
    const QLocale locale(QString::fromLatin1(GetParam()));
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::vector<std::string> stems = {"Bild",  "bild",   "BILD",    "Äpfel", "apfel",
                                            "Zebra", "bild 2", "Bild 10", "_x",    "Öl"};
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<TItem> items;
        for (int i = 0; i < 300; ++i)
            items.push_back({stems[random() % stems.size()] + "." + std::to_string(random() % 3),
                             double(random() % 12) / 4, i});
        auto expected = items;
        const bool expectedMoved = InsertionSort(expected, [&](const TItem& a, const TItem& b) {
            return collator.compare(QString::fromStdString(a.Name),
                                    QString::fromStdString(b.Name)) < 0;
        });
        EXPECT_EQ(ByName(items, locale), expectedMoved);
        ASSERT_EQ(Ids(items), Ids(expected));

        EXPECT_EQ(
            ByTime(items, locale), InsertionSort(expected, [&](const TItem& a, const TItem& b) {
                return a.Time < b.Time ||
                       (a.Time == b.Time && collator.compare(QString::fromStdString(a.Name),
                                                             QString::fromStdString(b.Name)) < 0);
            }));
        ASSERT_EQ(Ids(items), Ids(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, SortingLocale, testing::Values("de_DE", "C"));

} // namespace
