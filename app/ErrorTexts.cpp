#include "ErrorTexts.h"

#include "exif/Consts.h"
#include "formats/PCXConsts.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <string_view>

namespace Quillet {

namespace {

struct TGermanText {
    std::string_view English; // may hold one %s or %d, as the engine formats it
    std::string_view German;  // holds the same placeholder where the English one does
};

namespace EC = Vexa::Exif::Consts;
namespace FC = Quillet::Formats;

// A text that holds a shorter one of the list stands before it.
constexpr TGermanText GermanTexts[] = {
    {EC::SInvalidJPEGHeader, "Die Datei ist kein gültiges JPEG-Bild"},
    {EC::SJPEGSegmentTooLarge,
     "Ein JPEG-Segment fasst höchstens 65533 Bytes, zu schreiben waren aber %s"},
    {EC::SInvalidXMPPacket, "Das XMP-Paket ist nicht gültig"},
    {EC::SSubPropertiesNotSupported, "Diese XMP-Eigenschaft kann keine Untereigenschaften haben"},
    {EC::SSubPropertiesMustBeNamed, "XMP-Untereigenschaften brauchen einen Namen"},
    {EC::SCannotWriteSingleValueToStructureProperty,
     "Einer XMP-Struktur kann kein einzelner Wert zugewiesen werden"},
    {EC::SPreferredPrefixMustBeSet,
     "Das Präfix des XMP-Schemas muss feststehen, bevor ein Eintrag hinzukommt"},
    {EC::SXMPPropertyNameEmpty, "Eine XMP-Eigenschaft braucht einen Namen"},
    {EC::SInvalidTiffData, "Die TIFF-Daten sind fehlerhaft"},
    {EC::SNotOnlyASCIIError, "Das Tag darf nur ASCII-Text enthalten"},
    {EC::STagAlreadyExists, "Ein Tag mit der ID %d gibt es in diesem Abschnitt schon"},
    {EC::SIllegalEditOfExifData,
     "Diese Änderung würde den Aufbau der EXIF-Daten in der Datei ändern und ist nicht erlaubt"},
    {EC::SInvalidMakerNoteFormat, "Die Herstellerdaten (MakerNote) haben ein ungültiges Format"},
    {EC::SInvalidExifData, "Keine EXIF-Daten gefunden"},
    {EC::SExifBlockDamaged, "Die EXIF-Daten sind beschädigt (%s); eine Änderung würde einen Teil "
                            "davon verlieren, darum bleibt die Datei, wie sie ist"},
    {EC::SThumbnailTooLarge, "Das Vorschaubild ist auch verkleinert größer als 61440 Bytes"},
    {EC::SThumbnailNotDecodable, "Das Vorschaubild kann nicht gelesen werden"},
    {EC::SThumbnailNotEncodable, "Das Vorschaubild kann nicht gespeichert werden"},
    {FC::SPCXInvalidIdentification, "Ungültiges Kennungsbyte im Kopf der PCX-Datei"},
    {FC::SPCXVersionNotSupported, "Nur PCX-Dateien ab PC Paintbrush 3.0 werden unterstützt"},
    {FC::SPCXIllegalWidth, "Ungültige Breite im Kopf der PCX-Datei"},
    {FC::SPCXIllegalHeight, "Ungültige Höhe im Kopf der PCX-Datei"},
    {FC::SPCXWidthTooLarge, "Das PCX-Bild ist zu breit"},
    {FC::SPCXUnsupportedFormat, "Diese Art von PCX-Datei wird nicht unterstützt"},
    {FC::SPCXInvalidPalette, "Die Farbpalette der PCX-Datei ist ungültig"},
    {FC::SPCXTruncated, "Die PCX-Datei ist unvollständig"},
    {FC::SPCXImageTooLarge, "Das PCX-Bild ist zu groß"},
    {FC::SPCXBitmapEmpty, "Das Bild ist leer"},
    {FC::SPCXBitmapTooLarge, "Das Bild ist zu groß für eine PCX-Datei"},
    {FC::SPCXClipboardLoadFailed, "Das Bild aus der Zwischenablage konnte nicht geladen werden"},
};

// Replaces every occurrence of english in message; a placeholder in english stands for the
// text between its two fixed parts, which the German text takes over.
void ReplaceAll(std::string& message, std::string_view english, std::string_view german) {
    const size_t hole = english.find('%');
    const std::string_view prefix = english.substr(0, hole);
    const std::string_view suffix =
        hole == std::string_view::npos ? std::string_view() : english.substr(hole + 2);
    for (size_t at = message.find(prefix); at != std::string::npos; at = message.find(prefix, at)) {
        std::string replacement(german);
        size_t end = at + prefix.size();
        if (hole != std::string_view::npos) {
            const size_t valueEnd = message.find(suffix, end);
            if (valueEnd == std::string::npos) return;
            replacement.replace(german.find('%'), 2, message.substr(end, valueEnd - end));
            end = valueEnd + suffix.size();
        }
        message.replace(at, end - at, replacement);
        at += replacement.size();
    }
}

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

std::string GermanErrorText(const std::string& message) {
    std::string text = message;
    for (const TGermanText& entry : GermanTexts)
        ReplaceAll(text, entry.English, entry.German);
    return text;
}

QString GermanErrorText(const std::exception& error) {
    return QString::fromStdString(GermanErrorText(std::string(error.what())));
}

} // namespace Quillet
