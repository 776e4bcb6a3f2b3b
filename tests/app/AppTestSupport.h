#pragma once
// Helpers of the window tests: a window over a folder of its own, and answering the
// modal dialogs it opens.

#include "TestSupport.h"
#include "app/UMyShellTree.h"
#include "app/UQuillet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace QuilletTest {

inline void WriteText(const std::string& fileName, const std::string& text) {
    WriteFileBytes(fileName, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::string SettingsFor(const TTempDir& dir, const std::string& root,
                               const std::string& path) {
    const std::string ini = dir / "quillet.ini";
    WriteText(ini, "[Datenpfad]\nRoot=" + root + "\nPath=" + path + "\n");
    return ini;
}

// Handles the window's events until the folder being read is listed.
inline void WaitForScan(const Quillet::TForm1& form) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.FolderLoader->Loading(); }, 60000))
        << "the folder scan did not end";
}

// Handles the window's events until every preview decode has ended and its result reached
// the window.
inline void WaitForPreview(const Quillet::TForm1& form) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.PreviewLoader->Busy(); }, 60000))
        << "the preview decode did not end";
}

// Resizes the shown window and handles its events until its controls are laid out for the
// new size (no smaller than the window's least) and every preview decode has ended.
inline void ResizeWindow(Quillet::TForm1& form, QSize size) {
    form.resize(size);
    const QSize expected = size.expandedTo(form.minimumSize());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return form.size() == expected &&
                   form.StatusBar1->geometry().bottomRight() ==
                       QPoint(expected.width() - 1, expected.height() - 1);
        },
        20000))
        << "the window was not laid out for " << size.width() << " x " << size.height();
    WaitForPreview(form);
}

// A shown window whose tree has dir as root and starts in folder, that folder listed and
// the first picture's preview shown.
inline std::unique_ptr<Quillet::TForm1> OpenWindow(const TTempDir& dir, const std::string& folder) {
    auto form = std::make_unique<Quillet::TForm1>(
        QString::fromStdString(SettingsFor(dir, dir.Path().string(), folder)));
    form->show();
    WaitForScan(*form);
    WaitForPreview(*form);
    return form;
}

struct TSeenDialog {
    QString Title, Text;
    QStringList Buttons;
    QPoint Position;
    QSize Size;
};

// Calls poll every 5 ms until it returns true. The timer is idle while poll runs, so a
// dialog that poll opens and answers cannot bring it back in. The timer belongs to the
// returned handle: dropping the handle ends the watch, also when the awaited dialog never
// came, so no timer outlives its test to answer another test's dialog.
template <class TResult>
[[nodiscard]] std::shared_ptr<TResult> PollWhileHeld(std::function<bool(TResult&)> poll) {
    struct TWatch {
        TResult Result{};
        QTimer Timer;
    };
    auto watch = std::make_shared<TWatch>();
    watch->Timer.setSingleShot(true);
    watch->Timer.setInterval(5);
    QObject::connect(&watch->Timer, &QTimer::timeout, [w = watch.get(), poll] {
        if (!poll(w->Result)) w->Timer.start();
    });
    watch->Timer.start();
    return std::shared_ptr<TResult>(watch, &watch->Result);
}

// Waits for the next modal dialog of type TDialog and hands it to act, which must close
// it. The returned flag tells whether the dialog was seen.
template <class TDialog>
[[nodiscard]] std::shared_ptr<bool> WithNextDialog(std::function<void(TDialog&)> act) {
    return PollWhileHeld<bool>([act](bool& seen) {
        auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return false;
        seen = true;
        act(*dialog);
        return true;
    });
}

// Waits for the next modal message box, notes what it shows and presses the button with
// the given text. The returned record is filled once the box was answered.
[[nodiscard]] inline std::shared_ptr<TSeenDialog> AnswerNextDialog(const QString& buttonText) {
    return PollWhileHeld<TSeenDialog>([buttonText](TSeenDialog& seen) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return false;
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Position = box->pos();
        seen.Size = box->size();
        for (QAbstractButton* button : box->buttons()) {
            seen.Buttons << button->text();
            if (button->text() == buttonText) button->click();
        }
        return true;
    });
}

inline QStringList EntryTexts(const Quillet::TForm1& form) {
    QStringList texts;
    for (int i = 0; i < form.PictureList->Count(); ++i)
        texts << form.PictureList->model()->index(i, 0).data().toString();
    return texts;
}

// The mark the list draws after the name of entry i.
inline QString CompanionMark(const Quillet::TForm1& form, int i) {
    return form.PictureList->model()
        ->index(i, 0)
        .data(Quillet::TPictureListModel::prCompanionMark)
        .toString();
}

// The centre of entry i in the list's own coordinates.
inline QPoint EntryPoint(const Quillet::TForm1& form, int i) {
    return form.PictureList->EntryRect(i).center();
}

// The colour in the middle of what the preview draws.
inline QColor PreviewColour(const Quillet::TForm1& form) {
    const QImage drawn = form.Image1->grab().toImage();
    const QSize picture = form.Image1->Picture().size().scaled(drawn.size(), Qt::KeepAspectRatio);
    return drawn.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Red, green or blue: the channel that stands out (JPEG shifts the others a little).
inline char MainColour(const QColor& colour) {
    if (colour.red() > 200 && colour.green() < 80 && colour.blue() < 80) return 'r';
    if (colour.green() > 200 && colour.red() < 80 && colour.blue() < 80) return 'g';
    if (colour.blue() > 200 && colour.red() < 80 && colour.green() < 80) return 'b';
    return '?';
}

inline void MakePicture(const std::string& arguments, const std::string& fileName) {
    ASSERT_EQ(RunCommand("convert " + arguments + " " + ShellQuote(fileName) + " 2>/dev/null"), 0)
        << fileName;
}

} // namespace QuilletTest
