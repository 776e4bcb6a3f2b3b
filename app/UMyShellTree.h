#pragma once
// The folder tree of the main window, kept in step with the path field above it.

#include <QString>
#include <QTreeView>

class QFileSystemModel;
class QLineEdit;

namespace Quillet {

class TRootFilter;

class TMyShellTree : public QTreeView {
    Q_OBJECT
public:
    // Builds the tree inside panel, reads the start root and folder from settingsFile
    // and selects that folder (or startFolder when one is given), which writes its path
    // into pathEdit.
    TMyShellTree(QWidget* panel, QLineEdit* pathEdit,
                 const QString& settingsFile = DefaultSettingsFile(),
                 const QString& startFolder = QString());

    // The program's settings file: the user's quillet/quillet.ini in the XDG config folder,
    // else its executable's path with ".ini" for the extension.
    static QString DefaultSettingsFile();

    // The folder at the top of the tree. SetRoot takes a special folder name such as
    // "rsDesktop" or a folder path and raises when that folder does not exist.
    QString Root() const { return FRootFolder; }
    void SetRoot(const QString& rootSetting);
    // The selected folder's path, empty when nothing is selected. SetPath selects a
    // folder inside the root and raises when it cannot.
    QString Path() const;
    void SetPath(const QString& path);

    void TreeChange();
    void TreeLabelEdited();
    void PathEditKeyDown(int key);
    // Selects the folder typed into the path field, or puts the tree's path back when it
    // cannot; then the keyboard focus goes to the tree unless moveFocus is false.
    void ApplyEditPath(bool moveFocus = true);

    // Whether the tree follows changes of its folders. A command that moves every file of
    // a large folder turns it off meanwhile: each move would have the folder read again.
    void SetWatching(bool watching);

    // The path field that follows the selection; not owned.
    QLineEdit* const PathEdit;

signals:
    // The selected folder was removed from outside; the tree has not selected another yet.
    void SelectedFolderRemoved(const QString& path);

    // The user has applied the path field (Enter, Tab, leaving it): the tree's path is the
    // folder the user chose, also when it was selected before.
    void PathApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectStartFolder(const QString& settingsFile, const QString& startFolder);
    QFileSystemModel* FModel;
    TRootFilter* FFilter;
    QString FRootFolder;
    bool FApplyingEditPath = false;
    // The folder selected before the selection changes, to tell its removal from a choice.
    QString FSelectedPath;
};

// Keeps the tree from watching its folders while it lives.
class TTreeWatchPause {
public:
    explicit TTreeWatchPause(TMyShellTree* tree) : FTree(tree) {
        if (FTree) FTree->SetWatching(false);
    }
    ~TTreeWatchPause() {
        if (FTree) FTree->SetWatching(true);
    }
    TTreeWatchPause(const TTreeWatchPause&) = delete;
    TTreeWatchPause& operator=(const TTreeWatchPause&) = delete;

private:
    TMyShellTree* FTree;
};

} // namespace Quillet
