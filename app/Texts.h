#pragma once
// Every text the window and its dialogs show, each once. Placeholders are Qt's: %1, %2, ...
// filled with QString::arg(). Line breaks inside message texts are written as a line feed
// followed by a carriage return; the message dialog shows each as one line break.

namespace Quillet::Texts {

inline constexpr const char* SApplicationTitle = "Quillet";

// The program's command line; what it prints goes to the terminal, without a window.
inline constexpr const char* SCommandLineDescription =
    "Bringt die Bilder eines Ordners in eine Reihenfolge und gibt ihnen nummerierte Namen.\n"
    "Ohne PFAD wählt die Einstellungsdatei den Ordner, sonst ist es der aktuelle.";
inline constexpr const char* SHelpOption = "Zeigt diese Hilfe.";
inline constexpr const char* SVersionOption = "Nennt die Version.";
inline constexpr const char* SPathArgument =
    "Ein Ordner, dessen Bilder gelistet werden, oder ein Bild, das in seinem Ordner gezeigt "
    "wird.";
inline constexpr const char* SPathSyntax = "[ORDNER | DATEI]";
inline constexpr const char* SOnePathOnly = "nur ein Ordner oder eine Datei, nicht %1";
inline constexpr const char* SPathNotFound = "%1: Datei oder Ordner nicht gefunden";
inline constexpr const char* STryHelp = "'quillet --help' zeigt die Hilfe.";
inline constexpr const char* SNoDisplay = "kein Bildschirm, auf dem das Fenster erscheinen kann "
                                          "(DISPLAY ist %1)";
inline constexpr const char* SDisplayNotSet = "nicht gesetzt";

inline constexpr const char* SImage1Hint = "Bildvorschau: Gewünschte Datei anklicken.";
inline constexpr const char* SPictureListHint =
    "Bilder werden in dieser Reihenfolge umbenannt. Sie sind verschiebbar.";
inline constexpr const char* SRenameAllCaption = "alle umbenennen";
inline constexpr const char* SRenameAllHint =
    "Alle Bilder in Listenreihenfolge umbenennen und nummerieren";
inline constexpr const char* SEdit1Hint = "aktueller Pfad";
inline constexpr const char* SQuitCaption = "Ende";
inline constexpr const char* SQuitHint = "Programmende";
inline constexpr const char* SLabeledEdit1Text = "Bild 001";
inline constexpr const char* SLabeledEdit1Hint =
    "Nummerierung nach Bildernamen: Muss (mindestens) eine Ziffer enthalten\n"
    "oder Felder: {Datum}, {Datum:TT.MM.}, {Zeit}, {Zeit:hh.mm}, {Kamera}, {Name}, {Nr:01}";
inline constexpr const char* SLabeledEdit1Label = "neue Bildernamen:";
inline constexpr const char* SExtensionCaseCaption = "Dateierweiterung";
// The button's hint says what the next click does; it starts at lower case.
inline constexpr const char* SExtensionCaseHintLower = "Dateierweiterung klein";
inline constexpr const char* SExtensionCaseHintUpper = "Dateierweiterung groß";
inline constexpr const char* SSortByNameCaption = "alphab. sortieren";
inline constexpr const char* SSortByNameHint = "Bilder alphabetisch sortieren";
inline constexpr const char* SSortByTimeCaption = "zeitlich sortieren";
inline constexpr const char* SSortByTimeHint = "Bilder zeitlich sortieren";
inline constexpr const char* SCompanionsCheckBoxCaption = "mit zugehörigen Dateien";
inline constexpr const char* SCompanionsCheckBoxHint =
    "RAW-Dateien, Videos und Sidecars (.xmp, .aae, ...) eines Bildes werden mit ihm umbenannt "
    "und gelöscht";
inline constexpr const char* STreeHint = "Klicken Sie den Pfad für Ihre Bilder an.";

// The entries of the list's menu; a dialog that an entry opens is titled with its text.
inline constexpr const char* SDeleteAction = "Löschen";
inline constexpr const char* SUmbenennen1 = "Umbenennen";
inline constexpr const char* SAufnahmezeit1 = "Aufnahmezeit";
inline constexpr const char* SKommentar1 = "Kommentar";
inline constexpr const char* SKopieren1 = "Kopieren";
inline constexpr const char* SEigenschaften1 = "Eigenschaften";
inline constexpr const char* STurnAction = "90° drehen";
inline constexpr const char* SUmbenennungRueckgaengig1 = "Umbenennung rückgängig";
inline constexpr const char* SAufnahmezeitVerschieben1 = "Aufnahmezeit verschieben…";
inline constexpr const char* SDatumspruefung1 = "Datumsprüfung…";

inline constexpr const char* SCaptureTimePrefix = "Aufnahmezeit: ";
// Above the names of a picture's companions in its list entry's tooltip.
inline constexpr const char* SCompanionsTip = "Zugehörige Dateien:";

// The new names shown beside the present ones while a pattern is typed: what changed a
// new name, or keeps the picture from it.
inline constexpr const char* SNewNameTaken = "Name schon vergeben: bleibt, wie es ist";
inline constexpr const char* SNewNameNumbered = "doppelter Name, nummeriert";
inline constexpr const char* SNewNameCharactersReplaced = "Zeichen ersetzt";
inline constexpr const char* SNewNameShortened = "gekürzt";
inline constexpr const char* SNewNameFieldEmpty = "Feld leer";

// The buttons every small dialog of the window has.
inline constexpr const char* SOkButton = "Ok";
inline constexpr const char* SEscButton = "Esc";

inline constexpr const char* SNameEditLabel = "neuer Name (ohne \".jpg\", ...):";
inline constexpr const char* SZeitFormCaption = "Aufnahmezeitpunkt";
inline constexpr const char* STimeEditLabel = "neue Zeit:";

inline constexpr const char* SShiftCaption = "Aufnahmezeit verschieben";
inline constexpr const char* SShiftSameCamera = "alle Bilder der Kamera „%1“ (%2)";
inline constexpr const char* SUnknownCamera = "unbekannt";
inline constexpr const char* SShiftAllPictures = "alle Bilder der Liste (%1)";
inline constexpr const char* SShiftByAmount = "verschieben um [+|-]HH:MM:SS:";
inline constexpr const char* SShiftShownTakenAt = "dieses Bild wurde aufgenommen um:";
// Texts that count come in two forms: for one, and for any other number (CountForm).
inline constexpr const char* SShiftCountOne = "%1 Bild bekommt eine neue Aufnahmezeit.";
inline constexpr const char* SShiftCount = "%1 Bilder bekommen eine neue Aufnahmezeit.";
inline constexpr const char* SShiftNoDatedPicture =
    "Kein Bild der Liste hat eine EXIF-Aufnahmezeit, die sich verschieben ließe.";
inline constexpr const char* SShiftFailedOne = "Dieses Bild konnte nicht geändert werden:";
inline constexpr const char* SShiftFailed = "Diese Bilder konnten nicht geändert werden:";
inline constexpr const char* SShiftLikeOtherCamera =
    "wie ein Bild einer anderen Kamera vom selben Moment:";
inline constexpr const char* SShiftSyncAmount = "Verschiebung: %1";

inline constexpr const char* SDateCheckCaption = "Datumsprüfung";
inline constexpr const char* SDateCheckHeadingOne =
    "Bei diesem Bild ist die Aufnahmezeit zweifelhaft:";
inline constexpr const char* SDateCheckHeading =
    "Bei diesen Bildern ist die Aufnahmezeit zweifelhaft:";
inline constexpr const char* SShowPicture = "Bild zeigen";
inline constexpr const char* SClose = "Schließen";
inline constexpr const char* SNoDoubtfulDates =
    "Bei keinem Bild dieses Ordners ist die Aufnahmezeit zweifelhaft.";

// %1 is the number of pictures that go back.
inline constexpr const char* SUndoRenamingQuestionOne =
    "Soll %1 Bild seinen Namen von vor dem letzten Umbenennen zurückbekommen?";
inline constexpr const char* SUndoRenamingQuestion =
    "Sollen %1 Bilder ihren Namen von vor dem letzten Umbenennen zurückbekommen?";
inline constexpr const char* SNothingToUndo =
    "In diesem Ordner gibt es kein Umbenennen, das sich rückgängig machen ließe.";
// Told when a picture went to the trash but not all of its companions.
inline constexpr const char* SCompanionsNotDeletedOne =
    "Das Bild liegt im Papierkorb, diese zugehörige Datei konnte nicht gelöscht werden:";
inline constexpr const char* SCompanionsNotDeleted =
    "Das Bild liegt im Papierkorb, diese zugehörigen Dateien konnten nicht gelöscht werden:";
// After the account of a renaming that was interrupted.
inline constexpr const char* SRenamingRecoveryQuestion =
    "Soll das Umbenennen jetzt zu Ende geführt werden?\n\r\"Ja\" gibt den Bildern ihre neuen "
    "Namen, \"Nein\" gibt ihnen ihre alten Namen zurück, \"Abbrechen\" lässt alles, wie es ist.";

// The question before an order that was not applied is lost: these lines, then what is
// about to happen.
inline constexpr const char* SOrderNotAppliedLines =
    "Sie haben die Reihenfolge der Bilder verändert, aber danach nicht auf \"alle "
    "umbenennen\" geklickt.\n\rDiese Änderung wurde also nicht in den Bilddateien "
    "durchgeführt!";
inline constexpr const char* SQuitAnyway = "Soll ich das Programm jetzt trotzdem beenden?";
inline constexpr const char* SReadAgainAnyway = "Soll ich jetzt trotzdem einen Ordner einlesen?";
// In the status bar while a folder takes long to read; %1 is the count read so far.
inline constexpr const char* SScanProgress = "Bilder werden eingelesen: %1";

// Captions and buttons of the message dialog.
inline constexpr const char* SMsgDlgWarning = "Warnung";
inline constexpr const char* SMsgDlgError = "Fehler";
inline constexpr const char* SMsgDlgInformation = "Informationen";
inline constexpr const char* SMsgDlgConfirm = "Bestätigen";
inline constexpr const char* SMsgDlgYes = "&Ja";
inline constexpr const char* SMsgDlgNo = "&Nein";
inline constexpr const char* SMsgDlgOK = "OK";
inline constexpr const char* SMsgDlgCancel = "Abbrechen";

inline constexpr const char* SUnknownError = "Unbekannter Fehler";
// Data that ends before its end: in a JPEG's segments, inside its EXIF data, anywhere else.
inline constexpr const char* SJPEGTruncated = "Die Datei endet, bevor das Bild zu Ende ist";
inline constexpr const char* SExifUnreadable = "Die EXIF-Daten sind beschädigt";
inline constexpr const char* SDataEndsEarly = "Die Datei ist kürzer, als ihr Inhalt angibt";
// %1 is the folder that was removed from outside while it was shown.
inline constexpr const char* SFolderGone = "Der Ordner %1 ist nicht mehr da.";
inline constexpr const char* SFolderNotSelectable = "Der Ordner %1 kann nicht gewählt werden.";

} // namespace Quillet::Texts
