#include "UMyShellTree.h"

#include "Texts.h"
#include "core/Settings.h"
#include "platform/Exception.h"
#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

#include <utility>

namespace Quillet {

namespace {

constexpr const char* SettingsSection = "Datenpfad";
constexpr const char* SettingsRootKey = "Root";
constexpr const char* SettingsPathKey = "Path";
constexpr const char* DefaultRoot = "rsDesktop";
// The whole file system, where every folder can be selected.
constexpr const char* FileSystemRoot = "/";

bool IsInside(const QString& path, const QString& folder) {
    return path == folder || folder == QLatin1String(FileSystemRoot) ||
           path.startsWith(folder + QLatin1Char('/'));
}

QString CleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString SettingOr(const QString& settingsFile, const char* key, const QString& fallback) {
    const auto value =
        ReadIniValue(QFile::encodeName(settingsFile).toStdString(), SettingsSection, key);
    return value ? QString::fromStdString(*value) : fallback;
}

[[noreturn]] void RaiseNotSelectable(const QString& path) {
    throw Exception(QString::fromUtf8(Texts::SFolderNotSelectable).arg(path).toStdString());
}

} // namespace

// Shows the root folder as the tree's only top entry: its ancestors stay (so that the
// root has a place in the model) but their other children are hidden.
class TRootFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetRoot(const QString& root) {
        FRoot = root;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* model = static_cast<const QFileSystemModel*>(sourceModel());
        const QString path = model->filePath(model->index(row, 0, parent));
        return IsInside(path, FRoot) || IsInside(FRoot, path);
    }

private:
    QString FRoot = FileSystemRoot;
};

TMyShellTree::TMyShellTree(QWidget* panel, QLineEdit* pathEdit, const QString& settingsFile,
                           const QString& startFolder)
    : QTreeView(panel), PathEdit(pathEdit), FModel(new QFileSystemModel(this)),
      FFilter(new TRootFilter(this)) {
    auto* fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(this);
    setFont(panel->font());
    setToolTip(QString::fromUtf8(Texts::STreeHint));
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Folders can be dragged out of the tree but nothing is ever dropped into it.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::EditKeyPressed);

    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FModel->setReadOnly(false);
    FFilter->setSourceModel(FModel);
    FFilter->setSortCaseSensitivity(Qt::CaseInsensitive);
    FFilter->sort(0);
    setModel(FFilter);
    for (int column = 1; column < FModel->columnCount(); ++column)
        hideColumn(column);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeChange(); });

    SelectStartFolder(settingsFile, startFolder);

    connect(FModel, &QFileSystemModel::fileRenamed, this, [this] { TreeLabelEdited(); });
    PathEdit->installEventFilter(this);
}

QString TMyShellTree::DefaultSettingsFile() {
    return QFile::decodeName(
        SettingsFileFor(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
                        UserConfigFolder())
            .c_str());
}

void TMyShellTree::SelectStartFolder(const QString& settingsFile, const QString& startFolder) {
    // A folder given on the command line takes the place of the settings' and of the
    // current folder; the settings' root stays when it holds that folder.
    const QString fallbackFolder = startFolder.isEmpty() ? QDir::currentPath() : startFolder;
    try {
        SetRoot(SettingOr(settingsFile, SettingsRootKey, QString::fromLatin1(DefaultRoot)));
        SetPath(startFolder.isEmpty() ? SettingOr(settingsFile, SettingsPathKey, fallbackFolder)
                                      : startFolder);
    } catch (const std::exception&) {
        // The desktop holds every folder on the systems this tool came from; here the tree
        // starts at the nearest of desktop, home and the whole file system that holds the
        // current folder, so that the start never fails and shows where the photos are.
        const QString current = CleanAbsolute(fallbackFolder);
        for (const QString& root : {QString::fromLatin1(DefaultRoot), QDir::homePath(),
                                    QString::fromLatin1(FileSystemRoot)}) {
            const QString folder = CleanAbsolute(RootFolderFor(root));
            if (!QFileInfo(folder).isDir() || !IsInside(current, folder)) continue;
            try {
                SetRoot(root);
                SetPath(fallbackFolder);
            } catch (const std::exception&) {
            }
            break;
        }
    }
    if (Path().isEmpty()) {
        try {
            SetPath(fallbackFolder);
        } catch (const std::exception&) {
            // A current folder that vanished leaves the tree without a selection.
        }
    }
}

void TMyShellTree::SetRoot(const QString& rootSetting) {
    const QString folder = CleanAbsolute(RootFolderFor(rootSetting));
    if (rootSetting.isEmpty() || !QFileInfo(folder).isDir()) RaiseNotSelectable(rootSetting);
    FRootFolder = folder;
    FModel->setRootPath(folder);
    FFilter->SetRoot(folder);
    setRootIndex(FFilter->mapFromSource(FModel->index(folder).parent()));
}

QString TMyShellTree::Path() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return {};
    return FModel->filePath(FFilter->mapToSource(current));
}

void TMyShellTree::SetPath(const QString& path) {
    const QString folder = CleanAbsolute(path);
    if (path.isEmpty() || !QFileInfo(folder).isDir() || !IsInside(folder, FRootFolder))
        RaiseNotSelectable(path);
    // Persistent: selecting reads the folder, and while a large folder is read the window
    // handles events, among them the model's own loading of folders.
    const QPersistentModelIndex index = FFilter->mapFromSource(FModel->index(folder));
    if (!index.isValid()) RaiseNotSelectable(path);
    setCurrentIndex(index);
    if (!index.isValid()) return;
    scrollTo(index);
    expand(index);
}

void TMyShellTree::TreeChange() {
    // The model moves the selection to a neighbour of a folder that vanished; the window is
    // told instead, so that it does not list the neighbour as if the user had chosen it.
    const QString before = std::exchange(FSelectedPath, Path());
    if (!before.isEmpty() && !QFileInfo(before).isDir()) {
        emit SelectedFolderRemoved(before);
        return;
    }
    PathEdit->setText(FSelectedPath);
}

void TMyShellTree::SetWatching(bool watching) {
    FModel->setOption(QFileSystemModel::DontWatchForChanges, !watching);
    if (!watching) return;
    // The model watches a folder again only when it reads it: the selected folder and its
    // parents up to the root are read once more, the root last, as it was before.
    QStringList chain;
    for (QString folder = Path();
         !folder.isEmpty() && folder != FRootFolder && IsInside(folder, FRootFolder);) {
        chain << folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) break;
        folder = parent;
    }
    for (const QString& folder : chain)
        FModel->setRootPath(folder);
    FModel->setRootPath(FRootFolder);
}

void TMyShellTree::TreeLabelEdited() {
    FSelectedPath = Path();
    PathEdit->setText(FSelectedPath);
}

void TMyShellTree::PathEditKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) ApplyEditPath();
}

void TMyShellTree::ApplyEditPath(bool moveFocus) {
    // Moving the focus to the tree makes the field lose it, which applies the path again.
    if (FApplyingEditPath) return;
    FApplyingEditPath = true;
    const QString previous = Path();
    try {
        SetPath(PathEdit->text());
    } catch (const std::exception&) {
        PathEdit->setText(previous);
    }
    if (moveFocus) setFocus(Qt::OtherFocusReason);
    FApplyingEditPath = false;
    emit PathApplied();
}

bool TMyShellTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched != PathEdit) return QTreeView::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        PathEditKeyDown(key);
        // Enter and Tab have moved the focus to the tree; the field does nothing more.
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a menu is no leaving of the field. The
        // focus stays where the user put it (Shift+Tab, a click), not in the tree.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ApplyEditPath(false);
    }
    return false;
}

} // namespace Quillet
