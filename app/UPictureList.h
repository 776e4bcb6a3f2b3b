#pragma once
// How the picture list draws its entries: rows tall enough for the font, and after the
// name of a picture with companions their short mark ("+CR2 +XMP"), drawn beside the name
// and never part of it; the tooltip of such an entry names the companions.

#include <QStyledItemDelegate>

#include <string>
#include <vector>

class QListWidget;

namespace Quillet {

class TPictureListDelegate : public QStyledItemDelegate {
public:
    TPictureListDelegate(QListWidget* list, int minimumHeight);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The mark drawn after the entry's name; empty for a picture without companions.
    QString Mark(const QModelIndex& index) const;

private:
    const std::vector<std::string>* Companions(const QModelIndex& index) const;

    QListWidget* FList;
    int FMinimumHeight;
};

} // namespace Quillet
