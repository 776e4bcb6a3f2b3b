#pragma once
// The main window: folder tree, picture list, commands and preview.

#include "core/Preview.h"
#include "core/Zusatz.h"

#include <QFlags>
#include <QListWidgetItem>
#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;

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

// A picture list entry: the file name as the file system spells it and, owned by the
// entry, the picture's capture time and turn.
class TPictureItem : public QListWidgetItem {
public:
    TPictureItem(std::string fileName, std::unique_ptr<TZusatz> zusatz);
    const std::string& FileName() const { return FFileName; }
    // After the file was given a new name.
    void SetFileName(std::string fileName);
    TZusatz* Zusatz() const { return FZusatz.get(); }

private:
    std::string FFileName;
    std::unique_ptr<TZusatz> FZusatz;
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
    explicit TForm1(const QString& settingsFile = DefaultSettingsFile());
    ~TForm1() override;
    static QString DefaultSettingsFile();

    // The controls, in the order the window declares them.
    QListWidget* ListBox1;
    QPushButton* Button2;
    QLineEdit* Edit1;
    QPushButton* Button3;
    QLineEdit* LabeledEdit1;
    QLabel* LabeledEdit1Label;
    TImageView* Image1;
    QPushButton* Button1;
    QMenu* PopupMenu1;
    QAction* Lschen1;
    QAction* Umbenennen1;
    QAction* Aufnahmezeit1;
    QPushButton* Button4;
    QPushButton* Button5;
    QAction* Kopieren1;
    QStatusBar* StatusBar1;
    QWidget* Panel1;
    QAction* Kommentar1;
    QAction* Eigenschaften1;
    QAction* N90drehen1;

    // State shared by the window's commands.
    TMyShellTree* FolderTree = nullptr;
    int DragIndex = -1;
    int ShownIndex = -1;
    bool OrderChanged = false;
    TZusatz* CurrentZusatz = nullptr; // a working reference, owns nothing
    std::string FolderPath;           // always ends in "/"

    // The list entry at index, or nullptr; its file's full name.
    TPictureItem* Entry(int index) const;
    std::string FullName(int index) const;
    QString StatusPanelText(int panel) const;
    // Where the picture popup menu was last opened, (-1, -1) before the first time.
    QPoint PopupPoint() const { return FPopupPoint; }

    void FormCreate(const QString& settingsFile);
    void Edit1Change();
    void FormResize();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void Bildereinlesen();
    void ShowPicture(int index);
    int CenteredMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                           int helpCtx = 0);

    void ListBox1Click();
    void ListBox1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ListBox1DragOver(int x, int y, bool& accept);
    void ListBox1DragDrop(int x, int y);
    void ListBox1KeyDown(int key, Qt::KeyboardModifiers shift);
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

    // Moves a file to the trash; false when it stays where it is.
    bool DeleteToRecycleBin(const std::string& fileName);
    // Puts one file on the clipboard, to be pasted as a copy in a file manager.
    void CopyFileToClipboard(const std::string& fileName);
    // Offers to finish or undo a renaming of FolderPath that was interrupted.
    void OfferRenameRecovery();

    // Runs one handler; an error ends it and is shown in the program's error box.
    template <class THandler> void RunGuarded(THandler&& handler) noexcept {
        try {
            handler();
        } catch (const std::exception& e) {
            ShowErrorBox(QString::fromUtf8(e.what()));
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
    void SetStatusPanelText(int panel, const QString& text);
    QSize PreviewArea() const;
    void LoadPreview(const std::string& fileName, int turnCode);
    void ShowErrorBox(const QString& message);
    bool ListBox1ViewportEvent(QEvent* event);
    void ClearPreview();
    // Reorders the list by a rule over its entries; keeps the selected picture selected.
    template <class TSort> void SortEntries(TSort sort);
    void ShowKeptNames(const std::vector<std::string>& keptNames);

    QLabel* FStatusPanels[3];
    QPoint FPopupPoint{-1, -1};
    QPoint FPressPoint;
    bool FPressOnEntry = false;
    // What the preview shows, to decode it sharper when the window grows.
    TPreviewPicture FPreview;
    std::string FPreviewFile;
    int FPreviewTurnCode = 0;
};

// The program's main window.
extern TForm1* Form1;

} // namespace Quillet

Q_DECLARE_OPERATORS_FOR_FLAGS(Quillet::TMsgDlgButtons)
