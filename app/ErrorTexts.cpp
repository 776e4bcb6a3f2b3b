#include "ErrorTexts.h"

#include "Texts.h"

#include "platform/Exception.h"
#include "platform/TextFormat.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Quillet {

namespace {

using Quillet::TErrorCode;

struct TGermanText {
    TErrorCode Code;
    const char* German; // "%s" stands for the error's fact
};

constexpr TGermanText GermanTexts[] = {
    {TErrorCode::erReadError, Texts::SDataEndsEarly},
    {TErrorCode::erJPEGTruncated, Texts::SJPEGTruncated},
    {TErrorCode::erExifUnreadable, Texts::SExifUnreadable},
    {TErrorCode::erInvalidJPEGHeader, "Die Datei ist kein gültiges JPEG-Bild"},
    {TErrorCode::erJPEGSegmentTooLarge,
     "Ein JPEG-Segment fasst höchstens 65533 Bytes, zu schreiben waren aber %s"},
    {TErrorCode::erInvalidXMPPacket, "Das XMP-Paket ist nicht gültig"},
    {TErrorCode::erInvalidXMPOperation, "Diese Änderung des XMP-Pakets ist nicht möglich"},
    {TErrorCode::erInvalidTiffData, "Die TIFF-Daten sind fehlerhaft"},
    {TErrorCode::erNotOnlyASCII, "Das Tag darf nur ASCII-Text enthalten"},
    {TErrorCode::erTagAlreadyExists, "Ein Tag mit der ID %s gibt es in diesem Abschnitt schon"},
    {TErrorCode::erIllegalEditOfExifData,
     "Diese Änderung würde den Aufbau der EXIF-Daten in der Datei ändern und ist nicht erlaubt"},
    {TErrorCode::erInvalidMakerNoteFormat,
     "Die Herstellerdaten (MakerNote) haben ein ungültiges Format"},
    {TErrorCode::erInvalidExifData, "Keine EXIF-Daten gefunden"},
    {TErrorCode::erExifBlockDamaged,
     "Die EXIF-Daten sind beschädigt (%s); eine Änderung würde einen Teil davon verlieren, "
     "darum bleibt die Datei, wie sie ist"},
    {TErrorCode::erThumbnailTooLarge,
     "Das Vorschaubild ist auch verkleinert größer als 61440 Bytes"},
    {TErrorCode::erThumbnailNotDecodable, "Das Vorschaubild kann nicht gelesen werden"},
    {TErrorCode::erThumbnailNotEncodable, "Das Vorschaubild kann nicht gespeichert werden"},
    {TErrorCode::erPCXInvalidIdentification, "Ungültiges Kennungsbyte im Kopf der PCX-Datei"},
    {TErrorCode::erPCXVersionNotSupported,
     "Nur PCX-Dateien ab PC Paintbrush 3.0 werden unterstützt"},
    {TErrorCode::erPCXIllegalWidth, "Ungültige Breite im Kopf der PCX-Datei"},
    {TErrorCode::erPCXIllegalHeight, "Ungültige Höhe im Kopf der PCX-Datei"},
    {TErrorCode::erPCXWidthTooLarge, "Das PCX-Bild ist zu breit"},
    {TErrorCode::erPCXUnsupportedFormat, "Diese Art von PCX-Datei wird nicht unterstützt"},
    {TErrorCode::erPCXInvalidPalette, "Die Farbpalette der PCX-Datei ist ungültig"},
    {TErrorCode::erPCXTruncated, "Die PCX-Datei ist unvollständig"},
    {TErrorCode::erPCXImageTooLarge, "Das PCX-Bild ist zu groß"},
    {TErrorCode::erPCXBitmapEmpty, "Das Bild ist leer"},
    {TErrorCode::erPCXBitmapTooLarge, "Das Bild ist zu groß für eine PCX-Datei"},
    {TErrorCode::erPCXClipboardLoadFailed,
     "Das Bild aus der Zwischenablage konnte nicht geladen werden"},
};

} // namespace

bool InstallGermanTexts(QCoreApplication& application) {
    UseGermanSystemErrorTexts(true);
    // The interface is German whatever the system's language, so Qt's texts are too.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

std::string GermanErrorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        for (const TGermanText& entry : GermanTexts)
            if (entry.Code == own->Code()) return Format(entry.German, {own->FactText()});
    // The program's own messages, the platform's and the system's reasons are German already.
    return error.what();
}

std::string GermanErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return GermanErrorText(e);
    }
}

} // namespace Quillet
