// The main window's commands over series and history: undoing the last renaming and
// moving the capture times of many pictures at once.

#include "Texts.h"
#include "UQuillet.h"
#include "UVerschieben.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeShift.h"
#include "core/CaptureTimeText.h"
#include "core/RenameHistory.h"
#include "core/RenameJournal.h"
#include "platform/TextConv.h"
#include "platform/UserFolders.h"

#include <QAction>
#include <QListWidget>
#include <QProgressDialog>

namespace Quillet {

namespace {

// Work shorter than this shows no progress.
constexpr int ProgressDelayMs = 500;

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
            QString::fromUtf8(Texts::SUndoRenamingQuestion)
                .replace(QStringLiteral("%s"), QString::number(last->ReversibleCount)),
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
        for (int row = 0; row < ListBox1->count(); ++row) {
            if (Entry(row)->FileName() == last->Files[i].NewName) Entry(row)->SetFileName(now);
            for (std::string& companion : Entry(row)->Zusatz()->Companions)
                if (companion == last->Files[i].NewName) companion = now;
        }
    }
    if (TPictureItem* shown = Entry(ListBox1->currentRow())) SetStatusPanelText(0, shown->text());
    if (!result.KeptNames.empty())
        CenteredMessageDlg(NamesMessage(Texts::SFilesLeftAlone, result.KeptNames),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

void TForm1::AufnahmezeitVerschieben1Click() {
    const int index = ListBox1->currentRow();
    TPictureItem* shown = Entry(index);
    if (!shown) return;
    std::vector<TShiftCandidate> candidates;
    for (int row = 0; row < ListBox1->count(); ++row)
        candidates.push_back(ReadShiftCandidate(FullName(row)));
    const std::string& camera = candidates[index].Camera;
    auto takes = [&](int row, bool sameCamera) {
        return candidates[row].Dated && (!sameCamera || candidates[row].Camera == camera);
    };
    int cameraCount = 0, allCount = 0;
    for (int row = 0; row < ListBox1->count(); ++row) {
        cameraCount += !camera.empty() && takes(row, true);
        allCount += takes(row, false);
    }
    if (allCount == 0) {
        CenteredMessageDlg(QString::fromUtf8(Texts::SShiftNoDatedPicture),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
    }
    TVerschiebenForm dialog(this, PopupPoint().x(), PopupPoint().y(),
                            QString::fromStdString(BytesToDisplayText(camera)), cameraCount,
                            allCount, shown->Zusatz()->CaptureTime);
    if (dialog.exec() != QDialog::Accepted) return;

    QProgressDialog progress(QString::fromUtf8(Texts::SShiftCaption), QString(), 0,
                             dialog.SameCamera ? cameraCount : allCount, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    std::vector<std::string> failures;
    bool fileTimeRefused = false;
    int done = 0;
    for (int row = 0; row < ListBox1->count(); ++row) {
        if (!takes(row, dialog.SameCamera)) continue;
        TPictureItem* entry = Entry(row);
        // One picture's failure is reported at the end; the others still move.
        try {
            const TShiftResult result = ShiftCaptureTime(FullName(row), dialog.Seconds);
            fileTimeRefused |= result.Outcome == TShiftOutcome::soFileTimeNotTaken;
            if (result.Outcome == TShiftOutcome::soNoCaptureTime)
                failures.push_back(entry->FileName() + ": " + Texts::SNoExifCaptureTime);
            if (result.Outcome != TShiftOutcome::soNoCaptureTime && result.CaptureTime != 0)
                entry->Zusatz()->CaptureTime = result.CaptureTime;
        } catch (const std::exception& e) {
            failures.push_back(entry->FileName() + ": " + GermanErrorText(e.what()));
        }
        progress.setValue(++done);
    }
    progress.reset();
    SetStatusPanelText(1, QString::fromUtf8(Texts::SCaptureTimePrefix) +
                              CaptureTimeText(shown->Zusatz()->CaptureTime));
    if (fileTimeRefused)
        CenteredMessageDlg(QString::fromUtf8(SFileTimeNotTaken), TMsgDlgType::mtInformation,
                           TMsgDlgBtn::mbOK);
    if (!failures.empty())
        CenteredMessageDlg(NamesMessage(Texts::SShiftFailed, failures), TMsgDlgType::mtInformation,
                           TMsgDlgBtn::mbOK);
}

} // namespace Quillet
