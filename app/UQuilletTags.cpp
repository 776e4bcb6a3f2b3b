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
        PictureReport(FullName(PictureList->CurrentRow()), entry->Zusatz()->CaptureTime) +
        CompanionsReport(entry->Zusatz()->Companions);
    TEigenschaftenForm dialog(this, PopupPoint().x(), PopupPoint().y(), report);
    dialog.exec();
}

void TForm1::Aufnahmezeit1Click() {
    const int index = PictureList->CurrentRow();
    TPictureItem* entry = Entry(index);
    if (!entry) return;
    if (IsReadOnlyExifKind(entry->FileName())) {
        CenteredMessageDlg(
            QString::fromStdString(NotEditableMessage(entry->FileName(), SOnlyForJPEGTime)),
            TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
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
    entry->Zusatz()->TimeSource =
        IsJPEGName(FullName(index)) ? TTimeSource::tsMetadata : TTimeSource::tsFileTime;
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
    if (!IsJPEGName(path)) {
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
    if (!IsJPEGName(entry->FileName())) {
        CenteredMessageDlg(
            QString::fromStdString(NotEditableMessage(entry->FileName(), SOnlyForJPEG)),
            TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
    }
    // The entry takes the new turn only once the file holds it, so the two never disagree.
    const int turnCode = (entry->Zusatz()->TurnCode + 1) % 4;
    WriteTurnCode(FullName(index), turnCode);
    entry->Zusatz()->TurnCode = turnCode;
    entry->Zusatz()->Orientation = TurnCodeToOrientation(turnCode);
    ShowPicture(index);
}

} // namespace Quillet
