#include "UPictureList.h"

#include "Texts.h"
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
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    // The mark takes the room the name leaves; the name is never cut for it.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // Qt's own item views keep this margin on each side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    const QFontMetrics& metrics = item.fontMetrics;
    const int markLeft = textRect.left() + margin + metrics.horizontalAdvance(item.text) +
                         MarkGapBlanks * metrics.horizontalAdvance(QLatin1Char(' '));
    const QString shown =
        metrics.elidedText(mark, Qt::ElideRight, textRect.right() - margin - markLeft + 1);
    if (shown.isEmpty()) return;
    const bool selected = item.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(
        item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter->drawText(
        QRect(markLeft, textRect.top(), textRect.right() - markLeft + 1, textRect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, shown);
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
