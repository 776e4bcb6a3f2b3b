#include "UPictureList.h"

#include "Texts.h"
#include "core/Companions.h"
#include "platform/TextConv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDataStream>
#include <QHelpEvent>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <iterator>

namespace Quillet {

namespace {

// Blanks between the name and its mark.
constexpr int MarkGapBlanks = 2;
// A new name the picture cannot take, as a warning stands out on light and dark themes.
const QColor TakenNameColor(0xD0, 0x30, 0x30);
// The dragged entries: the model they come from, then their rows.
constexpr const char* ListEntriesMimeType = "application/x-quillet-list-entries";

QString DisplayText(const std::string& fileName) {
    return QString::fromStdString(BytesToDisplayText(fileName));
}

// The marks of a new name in words, ", " between them; empty without any.
QString NewNameMarksText(unsigned marks) {
    static constexpr struct {
        TNameMark Mark;
        const char* Text;
    } words[] = {{nmTaken, Texts::SNewNameTaken},
                 {nmNumbered, Texts::SNewNameNumbered},
                 {nmReplaced, Texts::SNewNameCharactersReplaced},
                 {nmShortened, Texts::SNewNameShortened},
                 {nmFieldEmpty, Texts::SNewNameFieldEmpty}};
    QStringList texts;
    for (const auto& word : words)
        if (marks & word.Mark) texts << QString::fromUtf8(word.Text);
    return texts.join(QStringLiteral(", "));
}

} // namespace

TPictureItem::TPictureItem(std::string fileName, std::unique_ptr<TZusatz> zusatz)
    : FFileName(std::move(fileName)), FDisplayName(DisplayText(FFileName)),
      FZusatz(std::move(zusatz)) {}

void TPictureItem::SetFileName(std::string fileName) {
    FFileName = std::move(fileName);
    FDisplayName = DisplayText(FFileName);
}

TPictureListModel::~TPictureListModel() = default;

int TPictureListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TPictureListModel::data(const QModelIndex& index, int role) const {
    const TPictureItem* entry = Entry(index.row());
    if (!entry || index.column() != 0 || index.parent().isValid()) return {};
    const std::vector<std::string>& companions = entry->Zusatz()->Companions;
    switch (role) {
    case Qt::DisplayRole:
        return entry->DisplayName();
    case prFileName:
        return QByteArray::fromStdString(entry->FileName());
    case prCompanionMark:
        return companions.empty() ? QString() : QString::fromStdString(CompanionMarks(companions));
    case prCompanions: {
        QStringList names;
        for (const std::string& name : companions)
            names << DisplayText(name);
        return names;
    }
    case prNewName:
        return entry->FNewName;
    case prNewNameMarks:
        return NewNameMarksText(entry->FNewNameMarks);
    case prNewNameTaken:
        return (entry->FNewNameMarks & nmTaken) != 0;
    default:
        return {};
    }
}

Qt::ItemFlags TPictureListModel::flags(const QModelIndex& index) const {
    // An entry is dropped onto, never between: the drop takes the place of the entry.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
}

QStringList TPictureListModel::mimeTypes() const {
    return {QString::fromLatin1(ListEntriesMimeType)};
}

QMimeData* TPictureListModel::mimeData(const QModelIndexList& indexes) const {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << quintptr(this);
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.model() == this) stream << qint32(index.row());
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(ListEntriesMimeType), bytes);
    return data;
}

namespace {

// The rows a drag of model carries; empty when it comes from elsewhere.
std::vector<int> DraggedRows(const QMimeData* data, const TPictureListModel* model) {
    if (!data || !data->hasFormat(QString::fromLatin1(ListEntriesMimeType))) return {};
    QDataStream stream(data->data(QString::fromLatin1(ListEntriesMimeType)));
    quintptr source = 0;
    stream >> source;
    if (stream.status() != QDataStream::Ok || source != quintptr(model)) return {};
    std::vector<int> rows;
    while (!stream.atEnd()) {
        qint32 row = -1;
        stream >> row;
        if (stream.status() != QDataStream::Ok) return {};
        if (row < 0 || row >= model->Count()) return {};
        rows.push_back(row);
    }
    return rows;
}

} // namespace

bool TPictureListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                        const QModelIndex&) const {
    return action == Qt::MoveAction && !DraggedRows(data, this).empty();
}

bool TPictureListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                     const QModelIndex& parent) {
    if (action != Qt::MoveAction) return false;
    const int target = parent.isValid() ? parent.row() : row < 0 ? Count() - 1 : row;
    return MoveEntries(DraggedRows(data, this), target);
}

bool TPictureListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                 const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > Count() || destinationChild < 0 || destinationChild > Count())
        return false;
    // Qt refuses a move into the block itself or just after it, which changes nothing.
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild)) return false;
    const auto first = FEntries.begin() + sourceRow;
    const auto last = first + count;
    if (destinationChild < sourceRow)
        std::rotate(FEntries.begin() + destinationChild, first, last);
    else
        std::rotate(first, last, FEntries.begin() + destinationChild);
    endMoveRows();
    emit EntriesMoved();
    return true;
}

TPictureItem* TPictureListModel::Entry(int row) const {
    return row >= 0 && row < Count() ? FEntries[size_t(row)].get() : nullptr;
}

int TPictureListModel::RowOf(const TPictureItem* entry) const {
    for (int row = 0; row < Count(); ++row)
        if (FEntries[size_t(row)].get() == entry) return row;
    return -1;
}

int TPictureListModel::RowOf(const std::string& fileName) const {
    for (int row = 0; row < Count(); ++row)
        if (FEntries[size_t(row)]->FileName() == fileName) return row;
    return -1;
}

void TPictureListModel::SetPictures(std::vector<TScannedPicture> pictures) {
    beginResetModel();
    FEntries.clear();
    FEntries.reserve(pictures.size());
    for (TScannedPicture& picture : pictures)
        FEntries.push_back(
            std::make_unique<TPictureItem>(std::move(picture.Name), std::move(picture.Zusatz)));
    endResetModel();
}

void TPictureListModel::RemoveEntry(int row) {
    if (!Entry(row)) return;
    beginRemoveRows({}, row, row);
    FEntries.erase(FEntries.begin() + row);
    endRemoveRows();
}

void TPictureListModel::SetNames(int row, std::string fileName,
                                 std::vector<std::string> companions) {
    TPictureItem* entry = Entry(row);
    if (!entry) return;
    entry->SetFileName(std::move(fileName));
    entry->Zusatz()->Companions = std::move(companions);
    emit dataChanged(index(row), index(row));
}

void TPictureListModel::SetNewNames(const TNamingPlan& plan) {
    FNewNamesShown = !plan.Steps.empty();
    for (auto& entry : FEntries) {
        entry->FNewName.clear();
        entry->FNewNameMarks = nmNone;
    }
    // A group's first step is its picture's own.
    for (size_t step = 0; step < plan.Steps.size(); ++step) {
        const size_t row = plan.Steps[step].Group;
        if ((step > 0 && plan.Steps[step - 1].Group == row) || row >= FEntries.size()) continue;
        FEntries[row]->FNewName = DisplayText(plan.Steps[step].FinalName);
        FEntries[row]->FNewNameMarks = row < plan.Marks.size() ? plan.Marks[row] : nmNone;
    }
    if (Count() > 0)
        emit dataChanged(index(0), index(Count() - 1), {prNewName, prNewNameMarks, prNewNameTaken});
}

void TPictureListModel::Reorder(const std::vector<TPictureItem*>& order) {
    if (order.size() != FEntries.size()) return;
    emit layoutAboutToBeChanged();
    std::vector<std::unique_ptr<TPictureItem>> reordered;
    reordered.reserve(order.size());
    std::vector<int> newRow(FEntries.size(), -1);
    for (const TPictureItem* entry : order) {
        const int row = RowOf(entry);
        newRow[size_t(row)] = int(reordered.size());
        reordered.push_back(std::move(FEntries[size_t(row)]));
    }
    FEntries = std::move(reordered);
    // Selection and current entry stay with their pictures.
    QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(newRow[size_t(index.row())]);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

bool TPictureListModel::MoveEntries(std::vector<int> rows, int target) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty() || target < 0 || target >= Count() || rows.back() >= Count()) return false;
    std::vector<TPictureItem*> moved, order;
    for (int row = 0; row < Count(); ++row)
        (std::binary_search(rows.begin(), rows.end(), row) ? moved : order).push_back(Entry(row));
    const int place = std::min(target, int(order.size()));
    order.insert(order.begin() + place, moved.begin(), moved.end());
    bool changed = false;
    for (int row = 0; row < Count(); ++row)
        changed |= order[size_t(row)] != Entry(row);
    if (!changed) return false;
    Reorder(order);
    emit EntriesMoved();
    return true;
}

TPictureListDelegate::TPictureListDelegate(QObject* parent, int minimumHeight)
    : QStyledItemDelegate(parent), FMinimumHeight(minimumHeight) {}

QSize TPictureListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // Taller when the font needs it, so that no underscore or descender is cut off.
    return {QStyledItemDelegate::sizeHint(option, index).width(),
            std::max(FMinimumHeight, option.fontMetrics.height())};
}

namespace {

// Draws text left-aligned in rect, cut with "…" where it is wider.
void DrawCell(QPainter* painter, const QStyleOptionViewItem& item, const QRect& rect,
              const QString& text, const QColor& color) {
    const QString shown = item.fontMetrics.elidedText(text, Qt::ElideRight, rect.width());
    if (shown.isEmpty()) return;
    painter->save();
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

} // namespace

void TPictureListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QString mark = index.data(TPictureListModel::prCompanionMark).toString();
    const QString newName = index.data(TPictureListModel::prNewName).toString();
    if (mark.isEmpty() && newName.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    const bool selected = item.state & QStyle::State_Selected;
    const QColor textColor =
        item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor markColor =
        item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
    // The row's background and selection span both columns; the texts are drawn here.
    const QString name = item.text;
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // Qt's own item views keep this margin on each side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
    // With new names shown, the present name takes the left half and the new one the right.
    const int nameRight =
        newName.isEmpty() ? inner.right() : inner.left() + inner.width() / 2 - margin;
    const QRect nameRect(inner.left(), inner.top(), nameRight - inner.left() + 1, inner.height());
    const QFontMetrics& metrics = item.fontMetrics;
    DrawCell(painter, item, nameRect, name, textColor);
    // The mark takes the room the name leaves; the name is never cut for it.
    const int markLeft = nameRect.left() + metrics.horizontalAdvance(name) +
                         MarkGapBlanks * metrics.horizontalAdvance(QLatin1Char(' '));
    if (!mark.isEmpty() && markLeft < nameRect.right())
        DrawCell(
            painter, item,
            QRect(markLeft, nameRect.top(), nameRect.right() - markLeft + 1, nameRect.height()),
            mark, markColor);
    if (newName.isEmpty()) return;

    const int newLeft = nameRect.right() + 1 + 2 * margin;
    const QString marks = index.data(TPictureListModel::prNewNameMarks).toString();
    const bool taken = index.data(TPictureListModel::prNewNameTaken).toBool();
    const QRect newRect(newLeft, inner.top(), inner.right() - newLeft + 1, inner.height());
    DrawCell(painter, item, newRect, QStringLiteral("→ ") + newName,
             taken && !selected ? TakenNameColor : textColor);
    const int marksLeft = newLeft + metrics.horizontalAdvance(QStringLiteral("→ ") + newName) +
                          MarkGapBlanks * metrics.horizontalAdvance(QLatin1Char(' '));
    if (!marks.isEmpty() && marksLeft < newRect.right())
        DrawCell(painter, item,
                 QRect(marksLeft, newRect.top(), newRect.right() - marksLeft + 1, newRect.height()),
                 QStringLiteral("(") + marks + QStringLiteral(")"), markColor);
}

bool TPictureListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QStringList companions = index.data(TPictureListModel::prCompanions).toStringList();
    if (!event || event->type() != QEvent::ToolTip || companions.isEmpty())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString tip = QString::fromUtf8(Texts::SCompanionsTip);
    for (const QString& name : companions)
        tip += QLatin1Char('\n') + name;
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace Quillet
