// Dates in file names: the forms phones, messengers, screenshot tools and cameras write,
// and the near misses that must stay no date.

#include "core/NameDate.h"
#include "TagFixtures.h"
#include "core/CaptureTimeEdit.h"
#include "core/FolderScan.h"
#include "core/Sorting.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Quillet;
using namespace QuilletTest;

namespace {

// The name's date as "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd" for a date alone, "" for none.
std::string NameDateText(const char* name) {
    const auto date = DateFromName(name);
    if (!date) return "";
    TDateParts d;
    TTimeParts t;
    DecodeDateTime(date->Value, d, t);
    char text[32];
    if (date->HasTime)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day,
                      t.Hour, t.Minute, t.Second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    return text;
}

TEST(NameDate, FormsOfPhonesMessengersAndScreenshots) {
    const struct {
        const char* Name;
        const char* Date;
    } cases[] = {
        {"IMG_20240714_102137.jpg", "2024-07-14 10:21:37"},
        {"VID_20240714_102137.mp4", "2024-07-14 10:21:37"},
        {"PXL_20240715_080910123.jpg", "2024-07-15 08:09:10"},
        {"PXL_20240715_080910123.MP.jpg", "2024-07-15 08:09:10"},
        {"IMG-20240716-WA0003.jpg", "2024-07-16"},
        {"Screenshot_20240718-111213.png", "2024-07-18 11:12:13"},
        {"Screenshot 2024-07-18 at 11.12.13.png", "2024-07-18 11:12:13"},
        {"Screenshot 2024-07-18 at 1.12.13 PM.png", "2024-07-18 13:12:13"},
        {"Screenshot 2024-07-18 at 12.05.00\xE2\x80\xAF"
         "AM.png",
         "2024-07-18 00:05:00"},
        {"2024-07-17 18.19.20.jpg", "2024-07-17 18:19:20"},
        {"2024-07-17_18-19-20.jpg", "2024-07-17 18:19:20"},
        {"20240714_102137.jpg", "2024-07-14 10:21:37"},
        {"20240714T102137.jpg", "2024-07-14 10:21:37"},
        {"IMG_20240714_102137_1.jpg", "2024-07-14 10:21:37"},
        {"IMG_20240229_120000.jpg", "2024-02-29 12:00:00"},
        {"Urlaub 2024-07-17.jpg", "2024-07-17"},
        {"20240714.jpg", "2024-07-14"},
        {"IMG_20240714_1.jpg", "2024-07-14"},
        {"2024-07-17-1.jpg", "2024-07-17"},
        {"/fotos/2023-01-01/IMG_20240714_102137.jpg", "2024-07-14 10:21:37"},
        // Not in the calendar, or digits that only look like a date.
        {"IMG_20241301_101010.jpg", ""},
        {"IMG_20240431_101010.jpg", ""},
        {"IMG_20230229.jpg", ""},
        {"IMG_20240714_253000.jpg", ""},
        {"IMG_20240714_106000.jpg", ""},
        {"Screenshot 2024-07-18 at 13.05.00 PM.png", ""},
        {"IMG_2024.jpg", ""},
        {"DSC_0001.JPG", ""},
        {"P1010001.JPG", ""},
        {"123456789.jpg", ""},
        {"IMG_202407141.jpg", ""},
        {"18991231.jpg", ""},
        {"21000101.jpg", ""},
        {"2024-07-1.jpg", ""},
        {"2024-07.17.jpg", ""},
        {"/fotos/2024-07-17/IMG_0001.jpg", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameDateText(c.Name), c.Date) << c.Name;
}

// The list takes a name's date where the metadata has no capture time, before the file
// time, and the time sorting follows it; an EXIF time still comes first.
TEST(NameDate, DatesTheListBeforeTheFileTime) {
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    MakePlainJPEG(folder + "IMG-20240716-WA0003.jpg");
    MakePlainJPEG(folder + "IMG_20240801_090000.jpg");
    ASSERT_EQ(ApplyCaptureTime(folder + "IMG_20240801_090000.jpg",
                               EncodeDateTime(2024, 7, 1, 8, 0, 0, 0)),
              TFileTimeResult::ftSet);
    MakePlainJPEG(folder + "kopiert.jpg");
    WriteFileBytes(folder + "Screenshot 2024-07-18 at 11.12.13.png", {});
    for (const char* name :
         {"IMG-20240716-WA0003.jpg", "kopiert.jpg", "Screenshot 2024-07-18 at 11.12.13.png"})
        ASSERT_EQ(SetFileModificationTime(folder + name, EncodeDateTime(2024, 9, 1, 12, 0, 0, 0)),
                  TFileTimeResult::ftSet);
    auto pictures = ScanPictureFolder(folder);
    SortByTime(
        pictures, [](const TScannedPicture& p) { return p.Zusatz->CaptureTime; },
        [](const TScannedPicture& p) { return p.Name; });
    std::vector<std::string> names;
    for (const auto& picture : pictures)
        names.push_back(picture.Name + " " + std::to_string(int(picture.Zusatz->TimeSource)));
    // 0 metadata, 1 name, 2 file time.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "IMG_20240801_090000.jpg 0", "IMG-20240716-WA0003.jpg 1",
                         "Screenshot 2024-07-18 at 11.12.13.png 1", "kopiert.jpg 2"}));
    EXPECT_EQ(pictures[2].Zusatz->CaptureTime, EncodeDateTime(2024, 7, 18, 11, 12, 13, 0));
    EXPECT_EQ(pictures[1].Zusatz->CaptureTime, EncodeDateTime(2024, 7, 16, 0, 0, 0, 0));
}

} // namespace
