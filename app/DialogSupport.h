#pragma once
// What the small dialogs of the picture commands share.

#include <QDialog>
#include <QFont>
#include <QFontDatabase>

namespace Quillet {

inline constexpr int DialogFontPoints = 12;
inline constexpr int DialogButtonWidth = 75;
inline constexpr int DialogButtonHeight = 25;
inline constexpr int DialogTextMargin = 5;
inline constexpr int DialogBottomSpace = 50;
inline constexpr int DialogButtonBottomGap = 10;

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

} // namespace Quillet
