#include "DateCheck.h"

#include "CaptureTimeEdit.h"
#include "CaptureTimeShift.h"
#include "CaptureTimeText.h"
#include "FolderScan.h"
#include "NameDate.h"
#include "PictureKind.h"
#include "exif/Exif.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace Quillet {

namespace {

inline constexpr const char* SNoCaptureTime =
    "keine Aufnahmezeit (weder in den Metadaten noch im Namen)";
inline constexpr const char* SNameOtherDay = "das Datum im Namen (%1) ist ein anderer Tag als "
                                             "die EXIF-Aufnahmezeit (%2)";
inline constexpr const char* SXMPDisagrees = "die XMP-Aufnahmezeit (%1) weicht um mehr als eine "
                                             "Minute von der EXIF-Aufnahmezeit (%2) ab";
inline constexpr const char* SInTheFuture = "die Aufnahmezeit (%1) liegt in der Zukunft";
inline constexpr const char* SBefore1990 = "die Aufnahmezeit (%1) liegt vor 1990";
inline constexpr const char* SOutOfSeries =
    "höhere Dateinummer, aber früher aufgenommen als die Bilder davor und danach derselben Kamera";

constexpr int FirstPlausibleYear = 1990;
constexpr double MaxXMPDifferenceSeconds = 60;
// A file number longer than this is no counter (and would not fit).
constexpr size_t MaxFileNumberDigits = 9;

// A time with the zone it was taken in, where one is known.
struct TZonedTime {
    TDateTime Value = 0;
    std::optional<int> ZoneMinutes;
};

// What the check needs of one picture.
struct TPictureDates {
    std::string Name;
    TDateTime CaptureTime = 0;
    TTimeSource Source = TTimeSource::tsFileTime;
    TZonedTime Exif;               // DateTimeOriginal and OffsetTimeOriginal
    std::optional<TZonedTime> XMP; // the packet's exif:DateTimeOriginal
    TCameraIdentity Camera;
    std::optional<long> FileNumber; // the last number in the name
};

std::string Fill(std::string text, const std::string& first, const std::string& second = {}) {
    if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, first);
    if (const size_t at = text.find("%2"); at != std::string::npos) text.replace(at, 2, second);
    return text;
}

std::string ShownTime(const TZonedTime& time) {
    std::string text = CaptureTimeText(time.Value).toStdString();
    if (time.ZoneMinutes) text += " " + ZoneOffsetText(*time.ZoneMinutes);
    return text;
}

std::optional<long> FileNumber(const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot);
    const size_t end = stem.find_last_of("0123456789");
    if (end == std::string::npos) return std::nullopt;
    const size_t start = stem.find_last_not_of("0123456789", end) + 1;
    if (end + 1 - start > MaxFileNumberDigits) return std::nullopt;
    return std::stol(stem.substr(start, end + 1 - start));
}

void ReadExif(const std::string& path, TPictureDates& picture) {
    if (!IsJPEGName(path)) return;
    try {
        Vexa::Exif::TExifData exif;
        exif.LoadFromJPEG(path);
        picture.Camera = {exif.CameraMake(), exif.CameraModel(), exif.BodySerialNumber()};
        picture.Exif.Value = exif.DateTimeOriginal();
        picture.Exif.ZoneMinutes = ParseZoneOffset(exif.OffsetTimeOriginal());
        using NS = Vexa::Exif::TXMPKnownNamespace;
        const auto* schema = exif.XMPPacket().FindSchema(NS::xsExif);
        const auto* property = schema ? schema->FindProperty(u"DateTimeOriginal") : nullptr;
        if (property && property->Kind() == Vexa::Exif::TXMPPropertyKind::xpSimple) {
            if (const auto date = Vexa::Exif::ParseXMPDate(property->Value()))
                picture.XMP = TZonedTime{date->Value, date->ZoneMinutes};
        }
    } catch (const std::exception&) {
        // A picture whose metadata cannot be read is checked by what the list knows.
    }
}

// Seconds between two times, in UTC where both name their zone.
double SecondsApart(const TZonedTime& a, const TZonedTime& b) {
    double difference = (a.Value - b.Value) * SecsPerDay;
    if (a.ZoneMinutes && b.ZoneMinutes) difference -= (*a.ZoneMinutes - *b.ZoneMinutes) * 60.0;
    return std::fabs(difference);
}

void CheckPicture(const TPictureDates& picture, TDateTime now,
                  std::vector<TDateFinding>& findings) {
    const auto add = [&](TDateDoubt doubt, std::string text) {
        findings.push_back({picture.Name, doubt, std::move(text)});
    };
    if (picture.Source == TTimeSource::tsFileTime) {
        add(TDateDoubt::ddNoCaptureTime, SNoCaptureTime);
        return;
    }
    const auto nameDate = DateFromName(picture.Name);
    if (nameDate && picture.Exif.Value != 0 &&
        std::floor(nameDate->Value) != std::floor(picture.Exif.Value))
        add(TDateDoubt::ddNameOtherDay,
            Fill(SNameOtherDay, CaptureTimeText(std::floor(nameDate->Value)).toStdString(),
                 ShownTime(picture.Exif)));
    if (picture.XMP && picture.Exif.Value != 0 &&
        SecondsApart(*picture.XMP, picture.Exif) > MaxXMPDifferenceSeconds)
        add(TDateDoubt::ddXMPDisagrees,
            Fill(SXMPDisagrees, ShownTime(*picture.XMP), ShownTime(picture.Exif)));
    const std::string shown = CaptureTimeText(picture.CaptureTime).toStdString();
    if (picture.CaptureTime > now)
        add(TDateDoubt::ddImplausible, Fill(SInTheFuture, shown));
    else if (DecodeDate(picture.CaptureTime).Year < FirstPlausibleYear)
        add(TDateDoubt::ddImplausible, Fill(SBefore1990, shown));
}

// In each camera's series by file number, a picture taken earlier than the ones before
// and after it: a clock set wrong, or a copy from elsewhere.
void CheckSeries(const std::vector<TPictureDates>& pictures, std::vector<TDateFinding>& findings) {
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<const TPictureDates*>>
        series;
    for (const TPictureDates& picture : pictures)
        if (picture.Camera.Known() && picture.FileNumber && picture.Exif.Value != 0)
            series[{picture.Camera.Make, picture.Camera.Model, picture.Camera.Serial}].push_back(
                &picture);
    for (auto& [camera, members] : series) {
        std::stable_sort(members.begin(), members.end(), [](const auto* a, const auto* b) {
            return *a->FileNumber < *b->FileNumber;
        });
        for (size_t i = 1; i < members.size(); ++i) {
            const TDateTime time = members[i]->Exif.Value;
            if (time < members[i - 1]->Exif.Value &&
                (i + 1 == members.size() || time < members[i + 1]->Exif.Value))
                findings.push_back({members[i]->Name, TDateDoubt::ddOutOfSeries, SOutOfSeries});
        }
    }
}

} // namespace

const char* DateDoubtCode(TDateDoubt doubt) {
    switch (doubt) {
    case TDateDoubt::ddNoCaptureTime:
        return "noCaptureTime";
    case TDateDoubt::ddNameOtherDay:
        return "nameOtherDay";
    case TDateDoubt::ddXMPDisagrees:
        return "xmpDisagrees";
    case TDateDoubt::ddImplausible:
        return "implausibleTime";
    case TDateDoubt::ddOutOfSeries:
        return "outOfSeries";
    }
    return "";
}

std::vector<TDateFinding> CheckFolderDates(const std::string& folderPath, TDateTime now,
                                           const std::function<void(int read)>& progress) {
    std::vector<TPictureDates> pictures;
    const auto scan = ScanPictureFolder(folderPath, ReadCaptureInfo, progress);
    for (const TScannedPicture& scanned : scan) {
        TPictureDates picture;
        picture.Name = scanned.Name;
        picture.CaptureTime = scanned.Zusatz->CaptureTime;
        picture.Source = scanned.Zusatz->TimeSource;
        picture.FileNumber = FileNumber(scanned.Name);
        ReadExif(folderPath + scanned.Name, picture);
        pictures.push_back(std::move(picture));
        if (progress) progress(int(scan.size() + pictures.size()));
    }
    std::vector<TDateFinding> findings;
    for (const TPictureDates& picture : pictures)
        CheckPicture(picture, now, findings);
    CheckSeries(pictures, findings);
    // The list's order, the reasons of one picture together.
    std::map<std::string, size_t> position;
    for (size_t i = 0; i < pictures.size(); ++i)
        position[pictures[i].Name] = i;
    std::stable_sort(findings.begin(), findings.end(), [&](const auto& a, const auto& b) {
        return position[a.Name] < position[b.Name];
    });
    return findings;
}

} // namespace Quillet
