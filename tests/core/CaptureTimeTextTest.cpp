#include "core/CaptureTimeText.h"

#include <gtest/gtest.h>

using namespace Quillet;

TEST(CaptureTimeText, GermanShortDateWithFourDigitYearAndLongTime) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        TDateTime Value;
        const char* Text;
    } cases[] = {
        {EncodeDateTime(2024, 7, 14, 10, 21, 36, 0), "14.07.2024 10:21:36"},
        {EncodeDateTime(2024, 7, 14, 0, 0, 0, 0), "14.07.2024"},
        {EncodeDateTime(2024, 7, 14, 0, 0, 1, 0), "14.07.2024 00:00:01"},
        {EncodeDateTime(1999, 12, 31, 23, 59, 58, 0), "31.12.1999 23:59:58"},
        {0, "30.12.1899"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureTimeText(c.Value, german).toStdString(), c.Text) << c.Text;
}

TEST(CaptureTimeText, OtherLocalesKeepTheirOrderAndLoseTheTimeZone) {
    EXPECT_EQ(CaptureTimeText(EncodeDateTime(2024, 7, 14, 15, 21, 36, 0),
                              QLocale(QLocale::English, QLocale::UnitedStates))
                  .toStdString(),
              "7/14/2024 3:21:36 PM");
    EXPECT_EQ(CaptureTimeText(EncodeDateTime(2024, 7, 14, 15, 21, 36, 0),
                              QLocale(QLocale::English, QLocale::UnitedKingdom))
                  .toStdString(),
              "14/07/2024 15:21:36");
}
