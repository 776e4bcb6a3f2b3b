#include "UPictureList.h"

#include "UQuillet.h"
#include "core/Companions.h"
#include "platform/TextConv.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace Quillet {

namespace {

// Blanks between the name and its mark.
constexpr int MarkGapBlanks = 2;

} // namespace

TPictureListDelegate::TPictureListDelegate(QListWidget* list, int minimumHeight)
    : QStyledItemDelegate(list), FList(list), FMinimumHeight(minimumHeight) {}

const std::vector<std::string>* TPictureListDelegate::Companions(const QModelIndex& index) const {
    const auto* entry = dynamic_cast<const TPictureItem*>(FList->item(index.row()));
    if (!entry || !entry->Zusatz() || entry->Zusatz()->Companions.empty()) return nullptr;
    return &entry->Zusatz()->Companions;
}

QString TPictureListDelegate::Mark(const QModelIndex& index) const {
    const auto* companions = Companions(index);
    return companions ? QString::fromStdString(CompanionMarks(*companions)) : QString();
}

QSize TPictureListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // Taller when the font needs it, so that no underscore or descender is cut off.
    return {QStyledItemDelegate::sizeHint(option, index).width(),
            std::max(FMinimumHeight, option.fontMetrics.height())};
}

void TPictureListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QString mark = Mark(index);
    if (mark.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // Qt's own item views keep this margin on each side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    const QFontMetrics& metrics = item.fontMetrics;
    const int gap = MarkGapBlanks * metrics.horizontalAdvance(QLatin1Char(' '));
    const int markWidth = metrics.horizontalAdvance(mark);
    // A long name gives way to its mark, so that the mark always shows.
    const int nameRoom = std::max(0, textRect.width() - 2 * margin - gap - markWidth);
    item.text = metrics.elidedText(item.text, Qt::ElideMiddle, nameRoom);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const int markLeft = textRect.left() + margin + metrics.horizontalAdvance(item.text) + gap;
    const bool selected = item.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(
        item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter->drawText(
        QRect(markLeft, textRect.top(), textRect.right() - markLeft + 1, textRect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, mark);
    painter->restore();
}

bool TPictureListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* companions = Companions(index);
    if (!event || event->type() != QEvent::ToolTip || !companions)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString tip = QString::fromUtf8(Texts::SCompanionsTip);
    for (const std::string& name : *companions)
        tip += QLatin1Char('\n') + QString::fromStdString(BytesToDisplayText(name));
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace Quillet
