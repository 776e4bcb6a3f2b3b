// The main window's commands on the files of the list: numbered renaming, sorting,
// extension case, a new name for one file, the trash and the clipboard.

#include "Texts.h"
#include "UQuillet.h"
#include "UUmbenennen.h"
#include "core/FileCommands.h"
#include "core/RenameJournal.h"
#include "core/Renaming.h"
#include "core/Sorting.h"
#include "platform/FileOps.h"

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

void TForm1::ShowKeptNames(const std::vector<std::string>& keptNames) {
    if (keptNames.empty()) return;
    CenteredMessageDlg(QString::fromStdString(KeptNamesMessage(keptNames)),
                       TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

void TForm1::Button2Click() {
    const std::string pattern = TrimPattern(LabeledEdit1->text().toStdString());
    LabeledEdit1->setText(QString::fromStdString(pattern));
    const int count = ListBox1->count();
    if (count == 0) return;
    const TNumberPattern numbers = ParseNumberPattern(pattern);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(Entry(i)->FileName());
    QProgressDialog progress(QString::fromUtf8(Texts::SButton2Caption), QString(), 0, 2 * count,
                             this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    const TRenameResult result =
        RunRenaming(FolderPath, PlanNumberedRenaming(numbers, names), DefaultJournalFolder(),
                    [&progress](int done, int) { progress.setValue(done); });
    // Cleared once the moves ran: a journal that could not be written moved nothing.
    OrderChanged = false;
    for (int i = 0; i < count; ++i)
        Entry(i)->SetFileName(result.Names[i]);
    progress.reset();
    ShowKeptNames(result.KeptNames);
}

void TForm1::OfferRenameRecovery() {
    const auto pending = FindPendingRenaming(DefaultJournalFolder(), FolderPath);
    if (!pending) return;
    const int answer = CenteredMessageDlg(
        QString::fromStdString(PendingRenamingText(*pending)) + "\n\r" +
            QString::fromUtf8(Texts::SRenamingRecoveryQuestion),
        TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel);
    if (answer == mrYes)
        ShowKeptNames(FinishPendingRenaming(*pending).KeptNames);
    else if (answer == mrNo)
        ShowKeptNames(UndoPendingRenaming(*pending).KeptNames);
}

template <class TSort> void TForm1::SortEntries(TSort sort) {
    const int count = ListBox1->count();
    if (count == 0) return;
    const TPictureItem* selected = Entry(ListBox1->currentRow());
    const std::string selectedName = selected ? selected->FileName() : std::string();

    std::vector<TPictureItem*> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(i));
    if (sort(entries)) {
        OrderChanged = true;
        // The list hands its entries over and takes them back in the new order.
        for (int i = count - 1; i >= 0; --i)
            ListBox1->takeItem(i);
        for (TPictureItem* entry : entries)
            ListBox1->addItem(entry);
    }
    ShownIndex = -1;
    for (int i = 0; i < count && selected; ++i) {
        if (Entry(i)->FileName() != selectedName) continue;
        ListBox1->setCurrentRow(i);
        ShownIndex = i;
        break;
    }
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
    std::vector<std::string> kept;
    for (int i = 0; i < ListBox1->count(); ++i) {
        TPictureItem* entry = Entry(i);
        const std::string newName = ChangeExtensionCase(entry->FileName(), upper);
        if (newName == entry->FileName()) continue;
        if (MoveFileNoReplace(FolderPath, entry->FileName(), newName))
            entry->SetFileName(newName);
        else
            kept.push_back(entry->FileName());
    }
    Button1->setProperty("Tag", upper ? 0 : 1);
    Button1->setToolTip(
        QString::fromUtf8(upper ? Texts::SButton1HintLower : Texts::SButton1HintUpper));
    ShowKeptNames(kept);
}

void TForm1::Umbenennen1Click() {
    const int index = ListBox1->currentRow();
    TPictureItem* entry = Entry(index);
    if (!entry) return;
    std::string name = entry->FileName();
    AForm dialog(this, FPopupPoint.x(), FPopupPoint.y(), name);
    if (dialog.exec() != QDialog::Accepted) return;
    entry->SetFileName(name);
    SetStatusPanelText(0, entry->text());
}

void TForm1::Lschen1Click() {
    if (CenteredMessageDlg(QString::fromUtf8(Texts::SDeleteQuestion), TMsgDlgType::mtWarning,
                           TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
        return;
    int index = ListBox1->currentRow();
    if (!Entry(index)) return;
    if (!DeleteToRecycleBin(AbsoluteName(FullName(index)))) {
        CenteredMessageDlg(QString::fromUtf8(Texts::SDeleteFailed), TMsgDlgType::mtInformation,
                           TMsgDlgBtn::mbOK);
        return;
    }
    delete ListBox1->takeItem(index);
    if (index >= ListBox1->count()) --index;
    if (index >= 0) {
        ListBox1->setCurrentRow(index);
        ListBox1Click();
    } else {
        ClearPreview();
    }
}

bool TForm1::DeleteToRecycleBin(const std::string& fileName) {
    return MoveFileToTrash(fileName);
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
