// The main window's commands over series and history: undoing the last renaming, moving
// the capture times of many pictures at once, and the date check of the folder.

#include "DialogSupport.h"
#include "Texts.h"
#include "UDatumspruefung.h"
#include "UQuillet.h"
#include "UVerschieben.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeShift.h"
#include "core/CaptureTimeText.h"
#include "core/DateCheck.h"
#include "core/RenameHistory.h"
#include "core/RenameJournal.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"
#include "platform/UserFolders.h"

#include <QAction>
#include <QProgressDialog>

namespace Quillet {

namespace {

QString NamesMessage(const char* heading, const std::vector<std::string>& lines) {
    QString text = QString::fromUtf8(heading);
    for (const auto& line : lines)
        text += QStringLiteral("\n\r") + QString::fromStdString(BytesToDisplayText(line));
    return text;
}

} // namespace

void TForm1::UpdateUndoEntry() {
    const auto last = FindLastRenaming(DefaultJournalFolder(UserStateFolder()), FolderPath);
    UmbenennungRueckgaengig1->setEnabled(last && last->ReversibleCount > 0);
}

void TForm1::UmbenennungRueckgaengig1Click() {
    const std::string journalFolder = DefaultJournalFolder(UserStateFolder());
    const auto last = FindLastRenaming(journalFolder, FolderPath);
    if (!last || last->ReversibleCount == 0) {
        CenteredMessageDlg(QString::fromUtf8(Texts::SNothingToUndo), TMsgDlgType::mtInformation,
                           TMsgDlgBtn::mbOK);
        return;
    }
    if (CenteredMessageDlg(
            QString::fromUtf8(CountForm(last->ReversibleCount, Texts::SUndoRenamingQuestionOne,
                                        Texts::SUndoRenamingQuestion))
                .arg(last->ReversibleCount),
            TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
        return;
    QProgressDialog progress(QString::fromUtf8(Texts::SUmbenennungRueckgaengig1), QString(), 0,
                             2 * last->ReversibleCount, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    // Companions make more moves than pictures.
    const TRenameResult result =
        UndoLastRenaming(journalFolder, *last, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        });
    progress.reset();
    // The list keeps its order; each entry that went back shows its old name.
    size_t step = 0;
    for (size_t i = 0; i < last->Files.size(); ++i) {
        if (!last->Reversible[i]) continue;
        const std::string& now = result.Names[step++];
        for (int row = 0; row < PictureList->Count(); ++row) {
            const TPictureItem* entry = Entry(row);
            std::string name = entry->FileName();
            std::vector<std::string> companions = entry->Zusatz()->Companions;
            if (name == last->Files[i].NewName) name = now;
            for (std::string& companion : companions)
                if (companion == last->Files[i].NewName) companion = now;
            Pictures->SetNames(row, std::move(name), std::move(companions));
        }
    }
    if (TPictureItem* shown = Entry(PictureList->CurrentRow()))
        SetStatusPanelText(0, shown->DisplayName());
    if (!result.KeptNames.empty())
        CenteredMessageDlg(
            NamesMessage(CountForm(int64_t(result.KeptNames.size()), Texts::SFilesLeftAloneOne,
                                   Texts::SFilesLeftAlone),
                         result.KeptNames),
            TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

void TForm1::AufnahmezeitVerschieben1Click() {
    const int index = PictureList->CurrentRow();
    TPictureItem* shown = Entry(index);
    if (!shown) return;
    std::vector<TShiftCandidate> candidates;
    for (int row = 0; row < PictureList->Count(); ++row)
        candidates.push_back(ReadShiftCandidate(FullName(row)));
    const TCameraIdentity& camera = candidates[index].Camera;
    const std::vector<size_t> cameraRows =
        camera.Known() ? ShiftSelection(candidates, &camera) : std::vector<size_t>{};
    const std::vector<size_t> allRows = ShiftSelection(candidates, nullptr);
    if (allRows.empty()) {
        CenteredMessageDlg(QString::fromUtf8(Texts::SShiftNoDatedPicture),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
    }
    // The pictures of other cameras the user may name as taken at the same moment.
    std::vector<TSyncReference> references;
    for (int row = 0; row < PictureList->Count(); ++row) {
        const TShiftCandidate& other = candidates[size_t(row)];
        const auto amount = SyncAmount(other, candidates[size_t(index)]);
        if (camera.Known() && other.Camera.Known() && !other.Camera.SameAs(camera) && amount)
            references.push_back({Entry(row)->DisplayName(), *amount});
    }
    TVerschiebenForm dialog(this, PopupPoint().x(), PopupPoint().y(),
                            QString::fromStdString(BytesToDisplayText(camera.Name())),
                            int(cameraRows.size()), int(allRows.size()),
                            shown->Zusatz()->CaptureTime, std::move(references));
    if (dialog.exec() != QDialog::Accepted) return;

    const std::vector<size_t>& rows = dialog.SameCamera ? cameraRows : allRows;
    std::vector<std::string> paths;
    for (const size_t row : rows)
        paths.push_back(FullName(int(row)));
    QProgressDialog progress(QString::fromUtf8(Texts::SShiftCaption), QString(), 0,
                             int(rows.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    std::vector<std::string> failures;
    QStringList fileTimeMessages;
    ShiftCaptureTimes(paths, dialog.Seconds, [&](size_t i, const TShiftResult& result) {
        TPictureItem* entry = Entry(int(rows[i]));
        if (result.Outcome == TShiftOutcome::soFailed)
            failures.push_back(entry->FileName() + ": " + GermanErrorText(result.Error));
        else if (const std::string reason = ShiftResultText(result); !reason.empty())
            failures.push_back(entry->FileName() + ": " + reason);
        if (result.Outcome == TShiftOutcome::soShifted && result.CaptureTime != 0) {
            entry->Zusatz()->CaptureTime = result.CaptureTime;
            entry->Zusatz()->TimeSource = TTimeSource::tsMetadata;
        }
        if (const char* refusal = FileTimeRefusalText(result.FileTime);
            refusal && !fileTimeMessages.contains(QString::fromUtf8(refusal)))
            fileTimeMessages << QString::fromUtf8(refusal);
        progress.setValue(int(i) + 1);
    });
    progress.reset();
    SetStatusPanelText(1, QString::fromUtf8(Texts::SCaptureTimePrefix) +
                              CaptureTimeWithSource(*shown->Zusatz()));
    for (const QString& message : fileTimeMessages)
        CenteredMessageDlg(message, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
    if (!failures.empty())
        CenteredMessageDlg(NamesMessage(CountForm(int64_t(failures.size()), Texts::SShiftFailedOne,
                                                  Texts::SShiftFailed),
                                        failures),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

void TForm1::Datumspruefung1Click() {
    const std::vector<TDateFinding> findings = CheckFolderDates(FolderPath, Now());
    if (findings.empty()) {
        CenteredMessageDlg(QString::fromUtf8(Texts::SNoDoubtfulDates), TMsgDlgType::mtInformation,
                           TMsgDlgBtn::mbOK);
        return;
    }
    TDatumspruefungForm dialog(this, PopupPoint().x(), PopupPoint().y(), findings);
    if (dialog.exec() != QDialog::Accepted) return;
    for (int row = 0; row < PictureList->Count(); ++row) {
        if (Entry(row)->FileName() != dialog.ChosenName) continue;
        PictureList->SetCurrentRow(row);
        ShowPicture(row);
        return;
    }
}

} // namespace Quillet
