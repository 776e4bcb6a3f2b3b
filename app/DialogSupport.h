#pragma once
// What the small dialogs of the picture commands share.

#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QPushButton>

#include <algorithm>

namespace Quillet {

inline constexpr int DialogFontPoints = 12;
inline constexpr int DialogButtonWidth = 75;
inline constexpr int DialogButtonHeight = 25;
inline constexpr int DialogTextMargin = 5;
inline constexpr int DialogBottomSpace = 50;
inline constexpr int DialogButtonBottomGap = 10;
// The width of a new form of the toolkit the dialogs were designed in.
inline constexpr int DefaultDialogWidth = 320;
// Space kept right of and below the children of a dialog placed by hand.
inline constexpr int DialogEdgeSpace = 10;
// Work shorter than this shows no progress dialog.
inline constexpr int ProgressDelayMs = 500;

// A dialog with the main window as owner, at an explicit screen point, in the default
// face at 12 points.
inline void SetUpDialog(QDialog& dialog, const QString& caption, int left, int top, int width,
                        int height) {
    dialog.setWindowTitle(caption);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(DialogFontPoints);
    dialog.setFont(font);
    dialog.resize(width, height);
    dialog.move(left, top);
}

// The dialog opens with the keyboard in its field; Tab goes on to Ok, then Esc, and Enter
// presses the button that has the focus (in the field, Enter is the field's own).
inline void TakeKeyboardInOrder(QWidget* field, QPushButton* ok, QPushButton* esc) {
    QWidget::setTabOrder(field, ok);
    QWidget::setTabOrder(ok, esc);
    ok->setAutoDefault(true);
    esc->setAutoDefault(true);
    field->setFocus(Qt::OtherFocusReason);
}

// The designed button size, larger where the caption needs it in the font at hand.
inline QSize DialogButtonSize(const QPushButton& button) {
    return QSize(DialogButtonWidth, DialogButtonHeight).expandedTo(button.sizeHint());
}

// Grows a dialog whose children are placed by hand until all of them lie inside it: a
// size fixed before show() knows nothing of the font that the desktop gives it.
inline void GrowToShowChildren(QWidget& dialog) {
    QRect needed;
    for (const QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        needed |= child->geometry();
    dialog.resize(std::max(dialog.width(), needed.right() + 1 + DialogEdgeSpace),
                  std::max(dialog.height(), needed.bottom() + 1 + DialogEdgeSpace));
}

} // namespace Quillet
