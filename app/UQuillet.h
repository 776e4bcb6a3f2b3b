#pragma once
// The main window: folder tree, picture list, commands and preview.

#include "ErrorTexts.h"
#include "FolderLoader.h"
#include "PreviewLoader.h"
#include "UPictureList.h"
#include "core/Renaming.h"

#include <QFlags>
#include <QListView>
#include <QPoint>
#include <QWidget>

#include <exception>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;

namespace Quillet {

class TMyShellTree;

// The kinds of the message dialog and its buttons.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum class TMsgDlgBtn { mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8 };
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)

// Modal results of the message dialog.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// A view of the picture list that speaks in rows, as the window's commands do.
class TPictureListView : public QListView {
public:
    using QListView::QListView;
    // The row of the current entry, the one every command acts on; -1 when none.
    int CurrentRow() const;
    // Makes the entry at row current and selected; -1 leaves none current.
    void SetCurrentRow(int row);
    int Count() const { return model() ? model()->rowCount() : 0; }
    // Where the entry at row is drawn, in the viewport's coordinates.
    QRect EntryRect(int row) const;
};

// The preview: draws its picture scaled to fit, keeping the aspect ratio.
class TImageView : public QWidget {
public:
    using QWidget::QWidget;
    const QImage& Picture() const { return FPicture; }
    void SetPicture(QImage picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // startPath, when given, is the folder to list instead of the settings' one, or a
    // picture to show in its folder.
    explicit TForm1(const QString& settingsFile = DefaultSettingsFile(),
                    const QString& startPath = QString());
    ~TForm1() override;
    static QString DefaultSettingsFile();

    // The pictures in the order the user gives them, which every view of the list shows.
    TPictureListModel* Pictures;
    // Read the listed folder and decode the shown picture, each on a thread of its own.
    TFolderLoader* FolderLoader;
    TPreviewLoader* PreviewLoader;

    // The controls, in the order the window declares them.
    TPictureListView* PictureList;
    QPushButton* RenameAllButton;
    QLineEdit* Edit1;
    QPushButton* QuitButton;
    QLineEdit* LabeledEdit1;
    QLabel* LabeledEdit1Label;
    TImageView* Image1;
    QPushButton* ExtensionCaseButton;
    QMenu* PopupMenu1;
    QAction* DeleteAction;
    QAction* Umbenennen1;
    QAction* Aufnahmezeit1;
    QPushButton* SortByNameButton;
    QPushButton* SortByTimeButton;
    QAction* Kopieren1;
    QStatusBar* StatusBar1;
    QWidget* Panel1;
    QAction* Kommentar1;
    QAction* Eigenschaften1;
    QAction* TurnAction;
    QAction* UmbenennungRueckgaengig1;
    QAction* AufnahmezeitVerschieben1;
    // Whether renaming, numbering and deleting take a picture's companions along.
    QCheckBox* CompanionsCheckBox;
    QAction* Datumspruefung1;

    // The edge between the list and the commands, which the user drags to widen the list.
    QWidget* ListSplitter;

    // State shared by the window's commands.
    TMyShellTree* FolderTree = nullptr;
    int DragIndex = -1;
    // The list index whose picture the preview and the status bar show; -1 when none.
    int ShownIndex = -1;
    bool OrderChanged = false;
    TZusatz* CurrentZusatz = nullptr; // a working reference, owns nothing
    std::string FolderPath;           // always ends in "/"

    // The list entry at index, or nullptr; its file's full name.
    TPictureItem* Entry(int index) const;
    // The entry's picture with the companions its commands take (none when CompanionsCheckBox is
    // off).
    TPictureGroup Group(int index) const;
    std::string FullName(int index) const;
    QString StatusPanelText(int panel) const;
    // Where the picture popup menu was last opened, (-1, -1) before the first time.
    QPoint PopupPoint() const { return FPopupPoint; }

    void FormCreate(const QString& settingsFile, const QString& startFolder = QString());
    void Edit1Change();
    // A folder the user chose (the tree, an applied path, F5): what interrupted saves left
    // there is removed, an interrupted renaming is offered to be finished, and the folder
    // is read. Leaving an order that was not applied asks first; again reads the listed
    // folder once more.
    void OpenFolder(const std::string& folderPath, bool again = false);
    void FormResize();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    // Starts reading FolderPath into the list. A folder read within a moment is listed at
    // once; a longer read goes on while the window takes events and lists when it ends.
    void Bildereinlesen();
    // Shows the entry's name and capture time at once and its picture once it is decoded:
    // a quick decode before the window handles another event, a slow one later, the
    // preview empty meanwhile.
    void ShowPicture(int index);
    int CenteredMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                           int helpCtx = 0);

    void ListBox1Click();
    void ListBox1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ListBox1DragOver(int x, int y, bool& accept);
    void ListBox1DragDrop(int x, int y);
    // Returns true when the key opened a command and goes no further.
    bool ListBox1KeyDown(int key, Qt::KeyboardModifiers shift);
    void Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Lschen1Click();
    void Umbenennen1Click();
    void Aufnahmezeit1Click();
    void Kommentar1Click();
    void Kopieren1Click();
    void Eigenschaften1Click();
    void N90drehen1Click();
    // Reverses the folder's last renaming; also Ctrl+Z.
    void UmbenennungRueckgaengig1Click();
    // Moves the capture times of a series by one amount.
    void AufnahmezeitVerschieben1Click();
    // Lists the pictures of the folder whose capture time is doubtful; goes to one of them.
    void Datumspruefung1Click();

    // Moves a file to the trash; false when it stays where it is, with the system's error
    // number in error.
    bool DeleteToRecycleBin(const std::string& fileName, int* error = nullptr);
    // Puts one file on the clipboard, to be pasted as a copy in a file manager.
    void CopyFileToClipboard(const std::string& fileName);
    // Selects the list entry of that file name and shows its picture; false when the list
    // holds no such entry.
    bool SelectPicture(const QString& fileName);
    // Offers to finish or undo a renaming of FolderPath that was interrupted.
    // Offers to finish or undo an interrupted renaming; true when it was settled.
    bool OfferRenameRecovery();

    // Runs one handler; an error ends it and is shown in the program's error box.
    template <class THandler> void RunGuarded(THandler&& handler) noexcept {
        try {
            handler();
        } catch (const std::exception& e) {
            ShowErrorBox(QString::fromStdString(GermanErrorText(e)));
        } catch (...) {
            ShowErrorBox(QString());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void ConnectEvents();
    int ItemAtPos(QPoint point) const;
    void OpenPopupMenu(QPoint screenPoint);
    void OpenPopupMenuAtCurrentEntry();
    void SetStatusPanelText(int panel, const QString& text);
    QSize PreviewArea() const;
    // Decodes the shown entry's picture on the preview thread. A sharper decode of the
    // picture on screen keeps it until the new one comes; any other empties the preview.
    void RequestPreview(bool sharper);
    // Shows a decoded preview, or the broken-picture sign for a picture that cannot be
    // decoded; a renaming meanwhile may have given the file's name to another photo.
    void PreviewLoaded(const TPreviewRequest& request, const TPreviewPicture& picture);
    void PreviewFailed(const TPreviewRequest& request);
    // Whether request was made for the entry shown now; when not, the shown one is asked for.
    bool PreviewStillWanted(const TPreviewRequest& request);
    void ShowErrorBox(const QString& message);
    bool PictureListViewportEvent(QEvent* event);
    void ClearPreview();
    // Keeps the preview and the status bar on the list's current entry, the one every
    // command acts on.
    void ShowCurrentEntry();
    // After a file of the list took a new name: the status bar shows it.
    void ShowMovedNames();
    void ListTypedFolder(const std::string& folderPath);
    bool MayDropChangedOrder();
    void ShowListedFolderInTree();
    // The shown folder was removed from outside: says so and opens its nearest parent.
    void ShowNearestFolderOf(const QString& removedFolder);
    // The first size: the designed one, smaller where the screen's free area is.
    QSize FirstSize() const;
    // Lists what the folder loader read; a read that failed lists nothing and says why in
    // the status bar.
    void FolderLoaded();
    void FolderFailed(std::exception_ptr error);
    void ShowScanProgress();
    void EndScanFeedback();
    // Selects the entry of that file once the running scan has listed it, else at once.
    void SelectAfterScan(const std::string& fileName);
    void MoveListEdge(int handleX);
    // The rows a drag of the entry at DragIndex takes along: the selected ones with it.
    std::vector<int> DraggedRows() const;
    // Reorders the list by a rule over its entries; keeps the selected picture selected.
    template <class TSort> void SortEntries(TSort sort);
    void ShowKeptNames(const TRenameResult& result);
    // Gives the entry at index its picture's and companions' names after a command moved
    // them: names holds the face's name, then as many companions' as Group(index) had.
    void TakeGroupNames(int index, const std::vector<std::string>& names);
    // Offers the undo only where the shown folder has a renaming that can go back.
    void UpdateUndoEntry();
    // The renaming of every listed picture after the pattern in LabeledEdit1, as "alle
    // umbenennen" runs it and the list shows it beforehand; raises EConvertError for a
    // pattern that names no picture. groups gets the list's groups.
    TNamingPlan PlanNewNames(std::vector<TPictureGroup>& groups) const;
    // Shows the new names beside the present ones once a pattern was typed, or in the status
    // bar why the pattern gives none.
    void UpdateNewNames();
    void ScheduleNewNames();

    QLabel* FStatusPanels[3];
    QPoint FPopupPoint{-1, -1};
    QPoint FPressPoint;
    bool FPressOnEntry = false;
    // What the preview shows, to decode it sharper when the window grows. The entry, not
    // its file name: a renaming may give the name to another photo.
    TPreviewPicture FPreview;
    const TPictureItem* FShownEntry = nullptr;
    // Whether the listed folder was opened (tidied, recovery offered) or only listed while
    // its path was typed.
    bool FFolderOpened = false;
    bool FPathTyped = false;
    bool FRestoringFolder = false;
    bool FReordering = false;
    // The file whose entry is selected once the folder being read is listed.
    std::string FSelectAfterLoad;
    QTimer* FScanFeedback;
    // Gathers the keys typed into the pattern into one update of the new names.
    QTimer* FNewNamesDelay;
    // Whether the list shows new names: from the first pattern typed to the next renaming.
    bool FNewNamesWanted = false;
    bool FWaitCursor = false;
    int FListWidth;
    // The settings file the window was started with, which keeps CompanionsCheckBox's state.
    std::string FSettingsFile;
};

// The program's main window.
extern TForm1* Form1;

} // namespace Quillet

Q_DECLARE_OPERATORS_FOR_FLAGS(Quillet::TMsgDlgButtons)
