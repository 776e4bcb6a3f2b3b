// The picture tag commands of the main window: properties, capture time, comment and the
// quarter turn.

#include "Texts.h"
#include "UEigenschaften.h"
#include "UKommentar.h"
#include "UQuillet.h"
#include "UZeiten.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeText.h"
#include "core/CommentEdit.h"
#include "core/PictureKind.h"
#include "core/PropertiesReport.h"
#include "core/QuarterTurn.h"

namespace Quillet {

void TForm1::Eigenschaften1Click() {
    TPictureItem* entry = Entry(PictureList->CurrentRow());
    if (!entry) return;
    const std::string report =
        PictureReport(FullName(PictureList->CurrentRow()),
                      {entry->Zusatz()->CaptureTime, entry->Zusatz()->TimeSource}) +
        CompanionsReport(entry->Zusatz()->Companions);
    TEigenschaftenForm dialog(this, PopupPoint().x(), PopupPoint().y(), report);
    dialog.exec();
}

void TForm1::Aufnahmezeit1Click() {
    const int index = PictureList->CurrentRow();
    TPictureItem* entry = Entry(index);
    if (!entry) return;
    TKindEdits edits;
    try {
        edits = CaptureTimeEditOf(FullName(index));
    } catch (const EPictureNotEditable& refusal) {
        CenteredMessageDlg(QString::fromStdString(refusal.Message()), TMsgDlgType::mtInformation,
                           TMsgDlgBtn::mbOK);
        return;
    }
    std::string text = CaptureTimeText(entry->Zusatz()->CaptureTime).toStdString();
    ZeitForm dialog(this, PopupPoint().x(), PopupPoint().y(), text);
    if (dialog.exec() != QDialog::Accepted) return;
    TTypedCaptureTime typed;
    if (!TryParseCaptureTime(text, typed)) return;
    // The entry shows the new time only once the file holds it: a write that fails raises
    // before, and the list keeps what the file says.
    const TFileTimeResult fileTime =
        ApplyCaptureTime(FullName(index), typed.Value, typed.ZoneMinutes);
    entry->Zusatz()->CaptureTime = typed.Value;
    // A file time was taken only where the list dates the picture by it, or by its name's
    // same date.
    if (edits == TKindEdits::keExif) entry->Zusatz()->TimeSource = TTimeSource::tsMetadata;
    SetStatusPanelText(1,
                       QString::fromUtf8(Texts::SCaptureTimePrefix) + QString::fromStdString(text));
    if (const char* refusal = FileTimeRefusalText(fileTime))
        CenteredMessageDlg(QString::fromUtf8(refusal), TMsgDlgType::mtInformation,
                           TMsgDlgBtn::mbOK);
}

void TForm1::Kommentar1Click() {
    const int index = PictureList->CurrentRow();
    if (!Entry(index)) return;
    const std::string path = FullName(index);
    if (EditsOf(path) != TKindEdits::keExif) {
        CenteredMessageDlg(QString::fromStdString(NotEditableMessage(path, SNoCommentForKind)),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
    }
    EditComment(path, [this](std::string& comment) {
        TKommentarForm dialog(this, PopupPoint().x(), PopupPoint().y(), comment);
        return dialog.exec() == QDialog::Accepted;
    });
}

void TForm1::N90drehen1Click() {
    const int index = PictureList->CurrentRow();
    TPictureItem* entry = Entry(index);
    if (!entry) return;
    if (EditsOf(entry->FileName()) != TKindEdits::keExif) {
        CenteredMessageDlg(
            QString::fromStdString(NotEditableMessage(entry->FileName(), SOnlyForJPEG)),
            TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
    }
    // What is shown turns, a mirror kept; the entry takes the new orientation only once the
    // file holds it, so the two never disagree.
    const int orientation = TurnedOrientation(entry->Zusatz()->Orientation, 1);
    WriteOrientation(FullName(index), orientation);
    entry->Zusatz()->Orientation = orientation;
    ShowPicture(index);
}

} // namespace Quillet
