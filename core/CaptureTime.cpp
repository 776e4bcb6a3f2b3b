#include "CaptureTime.h"

#include "CaptureTimeEdit.h"
#include "NameDate.h"
#include "PictureKind.h"
#include "exif/Exif.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/TextConv.h"

#include <cerrno>

namespace Quillet {

namespace {

std::optional<TZonedTime> XMPDateProperty(Vexa::Exif::TExifData& exif,
                                          Vexa::Exif::TXMPKnownNamespace schemaKind,
                                          std::u16string_view name) {
    const auto* schema = exif.XMPPacket().FindSchema(schemaKind);
    const auto* property = schema ? schema->FindProperty(name) : nullptr;
    if (!property || property->Kind() != Vexa::Exif::TXMPPropertyKind::xpSimple)
        return std::nullopt;
    const auto date = Vexa::Exif::ParseXMPDate(property->Value());
    if (!date) return std::nullopt;
    return TZonedTime{date->Value, date->ZoneMinutes};
}

} // namespace

std::optional<TZonedTime> XMPDateTimeOriginal(Vexa::Exif::TExifData& exif) {
    return XMPDateProperty(exif, Vexa::Exif::TXMPKnownNamespace::xsExif, u"DateTimeOriginal");
}

std::optional<TZonedTime> XMPCaptureTime(Vexa::Exif::TExifData& exif) {
    if (auto original = XMPDateTimeOriginal(exif)) return original;
    return XMPDateProperty(exif, Vexa::Exif::TXMPKnownNamespace::xsXMPBasic, u"CreateDate");
}

TDateTime MetadataCaptureTime(Vexa::Exif::TExifData& exif) {
    if (exif.DateTimeOriginal() != 0) return exif.DateTimeOriginal();
    if (const auto xmp = XMPCaptureTime(exif)) return xmp->Value;
    return exif.DateTime();
}

TDateTime DosPrecisionFileTime(time_t seconds) {
    return UnixToLocalDateTime(seconds & ~time_t(1));
}

std::optional<TCaptureInfo> ReadCaptureInfoQuietly(const std::string& path,
                                                   const TCaptureInfoReader& reader) {
    const TPictureKind* kind = PictureKindOf(path);
    if (!kind || kind->Container == Vexa::Exif::TPictureContainer::pcNone) return std::nullopt;
    try {
        return reader(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TCaptureTime ChooseCaptureTime(const std::optional<TCaptureInfo>& info, std::string_view fileName,
                               TDateTime fileTime) {
    // Never the zero date of 1899: that is a missing tag, not a time.
    if (info && !info->Empty && info->CaptureTime != 0)
        return {info->CaptureTime, TTimeSource::tsMetadata};
    // A phone's or messenger's copy carries its date in its name; only then the file time,
    // the day the picture was copied.
    if (const auto nameDate = DateFromName(fileName)) return {nameDate->Value, TTimeSource::tsName};
    return {fileTime, TTimeSource::tsFileTime};
}

TCaptureTime ReadCaptureTime(const std::string& path) {
    TFileTime fileTime;
    if (!LastWriteTime(path, fileTime)) throw EOSError(path, errno);
    return ChooseCaptureTime(ReadCaptureInfoQuietly(path, ReadCaptureInfo), path,
                             DosPrecisionFileTime(fileTime.Seconds));
}

std::string CaptureTimeSourceSuffix(TTimeSource source) {
    switch (source) {
    case TTimeSource::tsMetadata:
        return {};
    case TTimeSource::tsName:
        return Texts::STimeFromName;
    case TTimeSource::tsFileTime:
        return Texts::STimeFromFile;
    }
    return {};
}

} // namespace Quillet
