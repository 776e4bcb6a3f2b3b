// The main window's commands on the files of the list: numbered renaming, sorting,
// extension case, a new name for one file, the trash and the clipboard. Renaming and the
// trash take a picture's companions along while CompanionsCheckBox is on.

#include "DialogSupport.h"
#include "Texts.h"
#include "UMyShellTree.h"
#include "UQuillet.h"
#include "UUmbenennen.h"
#include "core/FileCommands.h"
#include "core/NamePattern.h"
#include "core/RenameHistory.h"
#include "core/RenameJournal.h"
#include "core/Renaming.h"
#include "core/Sorting.h"
#include "platform/Exception.h"
#include "platform/FileOps.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"
#include "platform/UserFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <cstring>
#include <filesystem>

namespace Quillet {

namespace {

std::string AbsoluteName(const std::string& name) {
    return std::filesystem::absolute(name).lexically_normal().string();
}

// Adds the members of group that took new names (names, in the group's order) as one
// renamed group.
void AppendRenamedGroup(std::vector<TRenamedFile>& renamed, const TPictureGroup& group,
                        const std::vector<std::string>& names) {
    const size_t groupNumber = renamed.empty() ? 0 : renamed.back().Group + 1;
    renamed.push_back({group.Face, names[0], groupNumber});
    for (size_t i = 0; i < group.Companions.size() && i + 1 < names.size(); ++i)
        renamed.push_back({group.Companions[i], names[i + 1], groupNumber});
}

} // namespace

TPictureGroup TForm1::Group(int index) const {
    const TPictureItem* entry = Entry(index);
    if (!entry) return {};
    return {entry->FileName(), CompanionsCheckBox->isChecked() ? entry->Zusatz()->Companions
                                                               : std::vector<std::string>()};
}

void TForm1::TakeGroupNames(int index, const std::vector<std::string>& names) {
    const TPictureItem* entry = Entry(index);
    if (!entry || names.empty()) return;
    std::vector<std::string> companions = entry->Zusatz()->Companions;
    if (names.size() > 1)
        companions.assign(names.begin() + 1, names.end());
    else if (names[0] != entry->FileName())
        // Left behind under the old stem, they belong to the picture no longer.
        companions.clear();
    Pictures->SetNames(index, names[0], std::move(companions));
}

void TForm1::ShowKeptNames(const TRenameResult& result) {
    if (result.KeptNames.empty()) return;
    CenteredMessageDlg(QString::fromStdString(KeptNamesMessage(result)), TMsgDlgType::mtInformation,
                       TMsgDlgBtn::mbOK);
}

TNamingPlan TForm1::PlanNewNames(std::vector<TPictureGroup>& groups) const {
    const TNamePattern pattern =
        TNamePattern::Parse(TrimPattern(LabeledEdit1->text().toStdString()));
    std::vector<TNameFacts> facts;
    groups.clear();
    for (int i = 0; i < PictureList->Count(); ++i) {
        groups.push_back(Group(i));
        facts.push_back({Entry(i)->Zusatz()->CaptureTime, Entry(i)->Zusatz()->Camera});
    }
    TNamingPlan plan = PlanNaming(pattern, groups, facts, NameRulesOf(FolderPath));
    MarkTakenNames(FolderPath, plan);
    return plan;
}

void TForm1::ScheduleNewNames() {
    if (FNewNamesWanted || Pictures->NewNamesShown()) FNewNamesDelay->start();
}

void TForm1::UpdateNewNames() {
    StatusBar1->clearMessage();
    if (!FNewNamesWanted || PictureList->Count() == 0) {
        Pictures->SetNewNames({});
        return;
    }
    std::vector<TPictureGroup> groups;
    try {
        Pictures->SetNewNames(PlanNewNames(groups));
    } catch (const EConvertError& e) {
        Pictures->SetNewNames({});
        StatusBar1->showMessage(QString::fromStdString(MessageLines(e.what())));
    }
}

void TForm1::Button2Click() {
    const std::string pattern = TrimPattern(LabeledEdit1->text().toStdString());
    LabeledEdit1->setText(QString::fromStdString(pattern));
    const int count = PictureList->Count();
    if (count == 0) return;
    std::vector<TPictureGroup> groups;
    // The same plan the list shows: a pattern that names no picture is refused here.
    const TNamingPlan naming = PlanNewNames(groups);
    const std::vector<TRenameStep>& plan = naming.Steps;
    // A new renaming would take the place of the journal that still knows the old names:
    // that renaming is finished or undone first, and the list read anew.
    if (FindPendingRenaming(DefaultJournalFolder(UserStateFolder()), FolderPath)) {
        if (OfferRenameRecovery()) Bildereinlesen();
        return;
    }
    QProgressDialog progress(QString::fromUtf8(Texts::SRenameAllCaption), QString(), 0,
                             static_cast<int>(2 * plan.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    const TTreeWatchPause quietTree(FolderTree);
    const TRenameResult result =
        RunRenaming(FolderPath, plan, DefaultJournalFolder(UserStateFolder()),
                    [&progress](int done, int) { progress.setValue(done); });
    // Cleared once the moves ran: a journal that could not be written moved nothing.
    OrderChanged = false;
    // The list shows the names the pictures took now, until a pattern is typed again.
    FNewNamesWanted = false;
    size_t step = 0;
    for (int i = 0; i < count; ++i) {
        const size_t members = 1 + groups[i].Companions.size();
        TakeGroupNames(i, {result.Names.begin() + static_cast<std::ptrdiff_t>(step),
                           result.Names.begin() + static_cast<std::ptrdiff_t>(step + members)});
        step += members;
    }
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
    const int count = PictureList->Count();
    if (count == 0) return;
    const TPictureItem* selected = Entry(PictureList->CurrentRow());
    const std::string selectedName = selected ? selected->FileName() : std::string();

    std::vector<TPictureItem*> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(i));
    FReordering = true;
    if (sort(entries)) {
        OrderChanged = true;
        Pictures->Reorder(entries);
    }
    for (int i = 0; i < count && selected; ++i) {
        if (Entry(i)->FileName() != selectedName) continue;
        PictureList->SetCurrentRow(i);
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
        return SortByTime(
            entries, [](const TPictureItem* entry) { return entry->Zusatz()->CaptureTime; },
            [](const TPictureItem* entry) { return entry->FileName(); });
    });
}

void TForm1::Button1Click() {
    const bool upper = ExtensionCaseButton->property("Tag").toInt() == 1;
    std::vector<TPictureGroup> groups;
    for (int i = 0; i < PictureList->Count(); ++i)
        groups.push_back(Group(i));
    const TRenameResult result =
        ChangeExtensionCases(FolderPath, groups, upper, DefaultJournalFolder(UserStateFolder()));
    std::vector<TRenamedFile> renamed;
    size_t step = 0;
    for (int i = 0; i < PictureList->Count(); ++i) {
        const std::vector<std::string> names(
            result.Names.begin() + static_cast<std::ptrdiff_t>(step),
            result.Names.begin() +
                static_cast<std::ptrdiff_t>(step + 1 + groups[i].Companions.size()));
        step += names.size();
        if (names[0] == groups[i].Face) continue;
        AppendRenamedGroup(renamed, groups[i], names);
        TakeGroupNames(i, names);
    }
    ShowMovedNames();
    if (!renamed.empty())
        RecordLastRenaming(DefaultJournalFolder(UserStateFolder()), FolderPath, renamed);
    ExtensionCaseButton->setProperty("Tag", upper ? 0 : 1);
    ExtensionCaseButton->setToolTip(
        QString::fromUtf8(upper ? Texts::SExtensionCaseHintLower : Texts::SExtensionCaseHintUpper));
    ShowKeptNames(result);
}

void TForm1::Umbenennen1Click() {
    const int index = PictureList->CurrentRow();
    TPictureItem* entry = Entry(index);
    if (!entry) return;
    const TPictureGroup group = Group(index);
    std::string name = entry->FileName();
    AForm dialog(this, FPopupPoint.x(), FPopupPoint.y(), name);
    dialog.Companions = group.Companions;
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::string> names{name};
    names.insert(names.end(), dialog.Companions.begin(), dialog.Companions.end());
    std::vector<TRenamedFile> renamed;
    AppendRenamedGroup(renamed, group, names);
    RecordLastRenaming(DefaultJournalFolder(UserStateFolder()), FolderPath, renamed);
    TakeGroupNames(index, names);
    SetStatusPanelText(0, entry->DisplayName());
}

void TForm1::Lschen1Click() {
    int index = PictureList->CurrentRow();
    const TPictureGroup group = Group(index);
    if (CenteredMessageDlg(QString::fromStdString(DeleteQuestion(group.Companions.size())),
                           TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
        return;
    if (!Entry(index)) return;
    int error = 0;
    if (!DeleteToRecycleBin(AbsoluteName(FullName(index)), &error)) {
        CenteredMessageDlg(QString::fromStdString(DeleteFailureText(error)),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
    }
    // The picture went first, so a companion that stays is told and never lost.
    std::vector<std::string> stayed;
    for (const std::string& companion : group.Companions)
        if (!DeleteToRecycleBin(AbsoluteName(FolderPath + companion), &error))
            stayed.push_back(companion + ": " + std::strerror(error));
    if (!stayed.empty()) {
        QString text = QString::fromUtf8(CountForm(
            int64_t(stayed.size()), Texts::SCompanionsNotDeletedOne, Texts::SCompanionsNotDeleted));
        for (const std::string& line : stayed)
            text += QStringLiteral("\n\r") + QString::fromStdString(BytesToDisplayText(line));
        CenteredMessageDlg(text, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
    }
    if (FShownEntry == Entry(index)) FShownEntry = nullptr;
    Pictures->RemoveEntry(index);
    if (index >= PictureList->Count()) --index;
    if (index >= 0) {
        PictureList->SetCurrentRow(index);
        ListBox1Click();
    } else {
        ClearPreview();
    }
}

bool TForm1::DeleteToRecycleBin(const std::string& fileName, int* error) {
    return MoveFileToTrash(fileName, UserDataFolder(), error);
}

void TForm1::Kopieren1Click() {
    const int index = PictureList->CurrentRow();
    if (!Entry(index)) return;
    CopyFileToClipboard(AbsoluteName(FullName(index)));
}

void TForm1::CopyFileToClipboard(const std::string& fileName) {
    QApplication::clipboard()->setMimeData(FileClipboardData(fileName).release());
}

} // namespace Quillet
