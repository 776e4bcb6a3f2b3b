// The main window's commands on the files of the list: numbered renaming, sorting,
// extension case, a new name for one file, the trash and the clipboard.

#include "Texts.h"
#include "UMyShellTree.h"
#include "UQuillet.h"
#include "UUmbenennen.h"
#include "core/FileCommands.h"
#include "core/RenameHistory.h"
#include "core/RenameJournal.h"
#include "core/Renaming.h"
#include "core/Sorting.h"
#include "platform/FileOps.h"
#include "platform/UserFolders.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>

#include <filesystem>

namespace Quillet {

namespace {

// Renamings shorter than this show no progress.
constexpr int ProgressDelayMs = 500;

std::string AbsoluteName(const std::string& name) {
    return std::filesystem::absolute(name).lexically_normal().string();
}

} // namespace

void TForm1::ShowKeptNames(const TRenameResult& result) {
    if (result.KeptNames.empty()) return;
    CenteredMessageDlg(QString::fromStdString(KeptNamesMessage(result)), TMsgDlgType::mtInformation,
                       TMsgDlgBtn::mbOK);
}

void TForm1::Button2Click() {
    const std::string pattern = TrimPattern(LabeledEdit1->text().toStdString());
    LabeledEdit1->setText(QString::fromStdString(pattern));
    const int count = ListBox1->count();
    if (count == 0) return;
    const TNumberPattern numbers = ParseNumberPattern(pattern);
    // A new renaming would take the place of the journal that still knows the old names:
    // that renaming is finished or undone first, and the list read anew.
    if (FindPendingRenaming(DefaultJournalFolder(UserStateFolder()), FolderPath)) {
        if (OfferRenameRecovery()) Bildereinlesen();
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(Entry(i)->FileName());
    QProgressDialog progress(QString::fromUtf8(Texts::SButton2Caption), QString(), 0, 2 * count,
                             this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    const TTreeWatchPause quietTree(FolderTree);
    const TRenameResult result = RunRenaming(
        FolderPath, PlanNumberedRenaming(numbers, names), DefaultJournalFolder(UserStateFolder()),
        [&progress](int done, int) { progress.setValue(done); });
    // Cleared once the moves ran: a journal that could not be written moved nothing.
    OrderChanged = false;
    for (int i = 0; i < count; ++i)
        Entry(i)->SetFileName(result.Names[i]);
    ShowMovedNames();
    progress.reset();
    ShowKeptNames(result);
}

bool TForm1::OfferRenameRecovery() {
    const auto pending = FindPendingRenaming(DefaultJournalFolder(UserStateFolder()), FolderPath);
    if (!pending) return false;
    const int answer = CenteredMessageDlg(
        QString::fromStdString(PendingRenamingText(*pending)) + "\n\r" +
            QString::fromUtf8(Texts::SRenamingRecoveryQuestion),
        TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel);
    if (answer == mrYes)
        ShowKeptNames(FinishPendingRenaming(*pending));
    else if (answer == mrNo)
        ShowKeptNames(UndoPendingRenaming(*pending));
    return answer == mrYes || answer == mrNo;
}

template <class TSort> void TForm1::SortEntries(TSort sort) {
    const int count = ListBox1->count();
    if (count == 0) return;
    const TPictureItem* selected = Entry(ListBox1->currentRow());
    const std::string selectedName = selected ? selected->FileName() : std::string();

    std::vector<TPictureItem*> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(i));
    FReordering = true;
    if (sort(entries)) {
        OrderChanged = true;
        // The list hands its entries over and takes them back in the new order.
        for (int i = count - 1; i >= 0; --i)
            ListBox1->takeItem(i);
        for (TPictureItem* entry : entries)
            ListBox1->addItem(entry);
    }
    for (int i = 0; i < count && selected; ++i) {
        if (Entry(i)->FileName() != selectedName) continue;
        ListBox1->setCurrentRow(i);
        break;
    }
    FReordering = false;
    ShowCurrentEntry();
}

void TForm1::Button4Click() {
    SortEntries([](std::vector<TPictureItem*>& entries) {
        return SortByName(entries, [](const TPictureItem* entry) { return entry->FileName(); });
    });
}

void TForm1::Button5Click() {
    SortEntries([](std::vector<TPictureItem*>& entries) {
        return SortByTime(entries,
                          [](const TPictureItem* entry) { return entry->Zusatz()->CaptureTime; });
    });
}

void TForm1::Button1Click() {
    const bool upper = Button1->property("Tag").toInt() == 1;
    std::vector<std::string> names;
    for (int i = 0; i < ListBox1->count(); ++i)
        names.push_back(Entry(i)->FileName());
    const TRenameResult result = ChangeExtensionCases(FolderPath, names, upper);
    std::vector<TRenamedFile> renamed;
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (result.Names[i] == names[i]) continue;
        renamed.push_back({names[i], result.Names[i]});
        Entry(i)->SetFileName(result.Names[i]);
    }
    ShowMovedNames();
    if (!renamed.empty())
        RecordLastRenaming(DefaultJournalFolder(UserStateFolder()), FolderPath, renamed);
    Button1->setProperty("Tag", upper ? 0 : 1);
    Button1->setToolTip(
        QString::fromUtf8(upper ? Texts::SButton1HintLower : Texts::SButton1HintUpper));
    ShowKeptNames(result);
}

void TForm1::Umbenennen1Click() {
    const int index = ListBox1->currentRow();
    TPictureItem* entry = Entry(index);
    if (!entry) return;
    std::string name = entry->FileName();
    AForm dialog(this, FPopupPoint.x(), FPopupPoint.y(), name);
    if (dialog.exec() != QDialog::Accepted) return;
    RecordLastRenaming(DefaultJournalFolder(UserStateFolder()), FolderPath,
                       {{entry->FileName(), name}});
    entry->SetFileName(name);
    SetStatusPanelText(0, entry->text());
}

void TForm1::Lschen1Click() {
    if (CenteredMessageDlg(QString::fromUtf8(Texts::SDeleteQuestion), TMsgDlgType::mtWarning,
                           TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
        return;
    int index = ListBox1->currentRow();
    if (!Entry(index)) return;
    int error = 0;
    if (!DeleteToRecycleBin(AbsoluteName(FullName(index)), &error)) {
        CenteredMessageDlg(QString::fromStdString(DeleteFailureText(error)),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
    }
    if (FShownEntry == Entry(index)) FShownEntry = nullptr;
    delete ListBox1->takeItem(index);
    if (index >= ListBox1->count()) --index;
    if (index >= 0) {
        ListBox1->setCurrentRow(index);
        ListBox1Click();
    } else {
        ClearPreview();
    }
}

bool TForm1::DeleteToRecycleBin(const std::string& fileName, int* error) {
    return MoveFileToTrash(fileName, UserDataFolder(), error);
}

void TForm1::Kopieren1Click() {
    const int index = ListBox1->currentRow();
    if (!Entry(index)) return;
    CopyFileToClipboard(AbsoluteName(FullName(index)));
}

void TForm1::CopyFileToClipboard(const std::string& fileName) {
    QApplication::clipboard()->setMimeData(FileClipboardData(fileName).release());
}

} // namespace Quillet
