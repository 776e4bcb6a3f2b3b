#pragma once
// Every text of quillet-cli that a person reads, each in one place, German as the window.
// Placeholders are "%s", filled in order by Format. The commands' help stands in their
// table (CliTable.cpp); the JSON keys and the reason codes stay English for scripts.

#include "platform/TextFormat.h"

namespace Quillet::Cli::Texts {

// The program's help and usage errors.
inline constexpr const char* SProgramUsage =
    "Aufruf: quillet-cli BEFEHL [ARGUMENTE...]\n\n"
    "Quillets Bildbefehle für die Shell und für Skripte.\n\nBefehle:\n";
inline constexpr const char* SProgramHelpEnd =
    "\n'quillet-cli BEFEHL --help' oder 'quillet-cli help BEFEHL' beschreibt einen Befehl,\n"
    "'quillet-cli --version' nennt die Version. \"--\" beendet die Optionen: was folgt, ist\n"
    "nie eine Option (für Dateinamen, die mit \"-\" beginnen).\n"
    "Rückgabewert: 0 Erfolg, 1 eine Datei misslang, 2 falscher Aufruf.\n";
inline constexpr const char* SUsageLead = "Aufruf:";
inline constexpr const char* SUsageLeadAgain = "       ";
inline constexpr const char* SOptionsHeading = "Optionen:";
inline constexpr const char* SCommandHelpEnd =
    "  --                           beendet die Optionen; was folgt, ist nie eine Option\n";
inline constexpr const char* STryHelp = "'%s --help' zeigt die Hilfe.";
inline constexpr const char* SUnknownCommand = "unbekannter Befehl '%s'";
inline constexpr const char* SUnknownOption = "unbekannte Option %s";
inline constexpr const char* SOptionNeedsValue = "%s braucht %s";
inline constexpr const char* SOptionTakesNoValue = "%s nimmt keinen Wert";
inline constexpr const char* SNoFileGiven = "keine Datei angegeben";
inline constexpr const char* SExpectedOneFolder = "genau ein ORDNER erwartet";
inline constexpr const char* SExpectedOneFile = "genau eine DATEI erwartet";
inline constexpr const char* SExpectedForms = "erwartet: %s";
inline constexpr const char* SNotAFolder = "ist kein Ordner";
inline constexpr const char* SIsAFolder = "ist ein Ordner, keine Datei";
inline constexpr const char* SOnlyOneMode = "nur eine von %s";
inline constexpr const char* SGoesOnlyWith = "%s geht nur mit %s";

// The program and its modules.
inline constexpr const char* SNoOwnProgramFile = "eigene Programmdatei nicht gefunden: %s";
inline constexpr const char* SModuleNotLoaded = "%s kann nicht geladen werden: %s";
inline constexpr const char* SModuleNotInstalled = "nicht neben dem Programm installiert";

// Progress lines, in two forms: for one, and for any other number (CountForm); the form
// of "done/total" follows the total.
inline constexpr const char* SFilesDoneOne = "%s/%s Datei";
inline constexpr const char* SFilesDone = "%s/%s Dateien";
inline constexpr const char* SPicturesReadOne = "%s Bild gelesen";
inline constexpr const char* SPicturesRead = "%s Bilder gelesen";
inline constexpr const char* SMovesDoneOne = "%s/%s Umbenennung";
inline constexpr const char* SMovesDone = "%s/%s Umbenennungen";

// Values of options.
inline constexpr const char* SBadSortKey = "--sort braucht name oder time, nicht '%s'";
inline constexpr const char* SBadTurns = "N muss eine ganze Zahl sein, nicht '%s'";
inline constexpr const char* SBadSize = "falsche Größe '%s', erwartet BxH wie 567x351";
inline constexpr const char* SBadShift =
    "--shift braucht einen Betrag [+|-][T:]H:MM:SS, nicht '%s'";
inline constexpr const char* SBadZone =
    "--zone braucht eine Zone +HH:MM (-12:00 bis +14:00), nicht '%s'";

// convert
inline constexpr const char* SFormatsRead = "Lesen:";
inline constexpr const char* SFormatsWrite = "Schreiben:";
inline constexpr const char* SNoFormatExtension = "AUS hat keine Endung, die sein Format nennt";
inline constexpr const char* SCannotWriteFormat = "das Format '%s' kann nicht geschrieben werden";

// rename
inline constexpr const char* SNoNumberInPattern = "das MUSTER enthält keine Zahl: '%s'";
inline constexpr const char* SBadNewName =
    "'%s' ist kein Dateiname (ein \"/\" oder ein Nullbyte darin, oder länger als %s Bytes); "
    "nichts wurde umbenannt";
// Beside a move of --dry-run: why the new name is not the pattern's plain text.
inline constexpr const char* SNameTaken = "Name schon vergeben: das Bild behält seinen Namen";
inline constexpr const char* SNameNumbered = "doppelter Name, nummeriert";
inline constexpr const char* SNameCharactersReplaced = "Zeichen ersetzt";
inline constexpr const char* SNameShortened = "gekürzt";
inline constexpr const char* SNameFieldEmpty = "Feld leer";
inline constexpr const char* SNothingToUndo = "keine Umbenennung in %s zurückzunehmen";
inline constexpr const char* SNoInterruptedRenaming = "keine unterbrochene Umbenennung in %s";
inline constexpr const char* SPendingRenamingHint =
    "'quillet-cli rename --finish %s' gibt den Bildern ihre neuen Namen, "
    "'quillet-cli rename --undo %s' ihre alten Namen zurück.";

// thumbnails, thumbnail
inline constexpr const char* SExpectedFolders = "mindestens ein ORDNER erwartet";
inline constexpr const char* SBadThumbnailSize =
    "--size braucht normal, large, x-large oder xx-large, nicht '%s'";
inline constexpr const char* SBadThumbnailSide =
    "--size braucht eine Kantenlänge von 1 bis %s Pixeln, nicht '%s'";
inline constexpr const char* SThumbnailsDone = "%s/%s Miniaturen";
inline constexpr const char* SThumbnailsSummary =
    "%s Miniaturen erstellt, %s schon aktuell, %s misslungen";

// report
inline constexpr const char* SFileNotFound = "Datei nicht gefunden";

// tags: the labels of the text form.
inline constexpr const char* SLoadErrors = "Ladefehler";
inline constexpr const char* SMakerNote = "Herstellerdaten";
inline constexpr const char* SThumbnailSize = "Vorschaubild: %s Bytes, %s x %s";
inline constexpr const char* SNoThumbnail = "Vorschaubild: keins";
inline constexpr const char* SHasXMP = "XMP-Paket: ja";
inline constexpr const char* SNoXMP = "XMP-Paket: nein";

// settime
inline constexpr const char* SOtherCamera = "andere Kamera; übersprungen";
inline constexpr const char* SNoCamera =
    "nennt keine Kamera (EXIF Make und Model fehlen); keine Verschiebung bestimmbar";
inline constexpr const char* SNoZoneWithoutTime = "keine EXIF-Aufnahmezeit; keine Zone gesetzt";
inline constexpr const char* SNoNameDate = "kein Datum im Namen; nicht geändert";
inline constexpr const char* SHasExifTime = "hat eine EXIF-Aufnahmezeit; nicht geändert";

// The words of the engine's and the codec's errors.
inline constexpr const char* SDataEndsEarly = "Die Datei ist kürzer, als ihr Inhalt angibt";
inline constexpr const char* SJPEGTruncated = "Die Datei endet, bevor das Bild zu Ende ist";
inline constexpr const char* SExifUnreadable = "Die EXIF-Daten sind beschädigt";
inline constexpr const char* SInvalidJPEGHeader = "Die Datei ist kein gültiges JPEG-Bild";
inline constexpr const char* SJPEGSegmentTooLarge =
    "Ein JPEG-Segment fasst höchstens 65533 Bytes, zu schreiben waren aber %s";
inline constexpr const char* SInvalidXMPPacket = "Das XMP-Paket ist nicht gültig";
inline constexpr const char* SInvalidXMPOperation = "Diese Änderung des XMP-Pakets geht nicht";
inline constexpr const char* SInvalidTiffData = "Die TIFF-Daten sind fehlerhaft";
inline constexpr const char* SNotOnlyASCII = "Das Tag darf nur ASCII-Text enthalten";
inline constexpr const char* STagAlreadyExists =
    "Ein Tag mit der ID %s gibt es in diesem Abschnitt schon";
inline constexpr const char* SIllegalEditOfExifData =
    "Diese Änderung würde den Aufbau der EXIF-Daten in der Datei ändern und ist nicht erlaubt";
inline constexpr const char* SInvalidMakerNoteFormat =
    "Die Herstellerdaten (MakerNote) haben ein ungültiges Format";
inline constexpr const char* SInvalidExifData = "Keine EXIF-Daten gefunden";
inline constexpr const char* SExifBlockDamaged =
    "Die EXIF-Daten sind beschädigt (%s); eine Änderung würde einen Teil davon verlieren, "
    "darum bleibt die Datei, wie sie ist";
inline constexpr const char* SThumbnailTooLarge =
    "Das Vorschaubild ist auch verkleinert größer als 61440 Bytes";
inline constexpr const char* SThumbnailNotDecodable = "Das Vorschaubild kann nicht gelesen werden";
inline constexpr const char* SThumbnailNotEncodable =
    "Das Vorschaubild kann nicht gespeichert werden";

// With --verbose, after the words of an error: the engine's own message, and the place where
// the data ran out.
inline constexpr const char* SErrorDetail = "%s [%s]";
inline constexpr const char* SJPEGTruncatedAt = "%s: Segment ab Byte %s";
inline constexpr const char* SExifUnreadableAt = "%s: Byte %s der EXIF-Daten";

// Qt's picture readers and writers.
inline constexpr const char* SPictureFileNotFound = "Datei oder Ordner nicht gefunden";
inline constexpr const char* SPictureDeviceError =
    "Die Datei kann nicht gelesen oder geschrieben werden";
inline constexpr const char* SPictureUnsupported = "Dieses Bildformat wird nicht unterstützt";
inline constexpr const char* SPictureInvalidData = "Die Bilddaten sind fehlerhaft";
inline constexpr const char* SPictureUnknownError = "Unbekannter Fehler beim Lesen oder Schreiben";

} // namespace Quillet::Cli::Texts
