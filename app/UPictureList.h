#pragma once
// The picture list: one order of the folder's pictures, kept by a model that every view of
// the window shows (the list of names today). The delegate draws an entry's name and, after
// the name of a picture with companions, their short mark ("+CR2 +XMP"), beside the name and
// never part of it; the tooltip of such an entry names the companions. While new names are
// shown, a second column holds each picture's new name and what changed it.

#include "core/FolderScan.h"
#include "core/NamePattern.h"
#include "core/Zusatz.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <memory>
#include <string>
#include <vector>

namespace Quillet {

// A picture of the list: the file name as the file system spells it and, owned by the
// entry, the picture's capture time, turn and companions.
class TPictureItem {
public:
    TPictureItem(std::string fileName, std::unique_ptr<TZusatz> zusatz);
    const std::string& FileName() const { return FFileName; }
    // The name as the list shows it.
    QString DisplayName() const { return FDisplayName; }
    TZusatz* Zusatz() const { return FZusatz.get(); }

private:
    friend class TPictureListModel;
    void SetFileName(std::string fileName);

    std::string FFileName;
    QString FDisplayName;
    // The name a renaming would give, empty while none is shown; its TNameMark flags.
    QString FNewName;
    unsigned FNewNameMarks = nmNone;
    std::unique_ptr<TZusatz> FZusatz;
};

class TPictureListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What an entry offers beside its shown name (Qt::DisplayRole).
    enum TRole {
        // The file name's bytes (QByteArray).
        prFileName = Qt::UserRole + 1,
        // The mark of the companions ("+CR2 +XMP"), empty without any.
        prCompanionMark,
        // The companions' names as the list shows them (QStringList).
        prCompanions,
        // The new name a renaming would give, empty while none is shown (QString).
        prNewName,
        // What changed the new name or keeps the picture from it, in words (QString).
        prNewNameMarks,
        // Whether the picture would keep its name: a file outside the renaming holds the new
        // one (bool).
        prNewNameTaken,
    };

    using QAbstractListModel::QAbstractListModel;
    ~TPictureListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    // The rows of the dragged entries, which only this model takes back.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // The dragged entries, in their order, move to the place of the entry dropped on (row,
    // or parent's row when dropped onto an entry); after the last entry when both are -1.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

    int Count() const { return int(FEntries.size()); }
    // The entry at row, or nullptr.
    TPictureItem* Entry(int row) const;
    // The row of that entry, or of the entry of that file name; -1 when the list has none.
    int RowOf(const TPictureItem* entry) const;
    int RowOf(const std::string& fileName) const;

    // The folder's pictures in the folder's order, in place of the entries before.
    void SetPictures(std::vector<TScannedPicture> pictures);
    void Clear() { SetPictures({}); }
    // Removes the entry at row.
    void RemoveEntry(int row);
    // After the entry's file and companions took new names.
    void SetNames(int row, std::string fileName, std::vector<std::string> companions);
    // Shows beside each entry the new name plan gives it (plan in the list's order); an
    // empty plan shows none.
    void SetNewNames(const TNamingPlan& plan);
    bool NewNamesShown() const { return FNewNamesShown; }
    // Puts the entries in the order given, which holds each of them once.
    void Reorder(const std::vector<TPictureItem*>& order);
    // Moves the entries at rows (in list order) so that the first of them takes the place of
    // target, as a drop on the entry at target does; false when nothing moved.
    bool MoveEntries(std::vector<int> rows, int target);

signals:
    // A drop or a move changed the order the user made.
    void EntriesMoved();

private:
    std::vector<std::unique_ptr<TPictureItem>> FEntries;
    bool FNewNamesShown = false;
};

class TPictureListDelegate : public QStyledItemDelegate {
public:
    TPictureListDelegate(QObject* parent, int minimumHeight);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    int FMinimumHeight;
};

} // namespace Quillet
