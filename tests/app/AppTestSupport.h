#pragma once
// Helpers of the window tests: a window over a folder of its own, and answering the
// modal dialogs it opens.

#include "TestSupport.h"
#include "app/UMyShellTree.h"
#include "app/UQuillet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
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

// A shown window whose tree has dir as root and starts in folder.
inline std::unique_ptr<Quillet::TForm1> OpenWindow(const TTempDir& dir, const std::string& folder) {
    auto form = std::make_unique<Quillet::TForm1>(
        QString::fromStdString(SettingsFor(dir, dir.Path().string(), folder)));
    form->show();
    return form;
}

struct TSeenDialog {
    QString Title, Text;
    QStringList Buttons;
    QPoint Position;
    QSize Size;
};

// Waits for the next modal message box, notes what it shows and presses the button with
// the given text. The returned record is filled once the box was answered.
inline std::shared_ptr<TSeenDialog> AnswerNextDialog(const QString& buttonText) {
    auto seen = std::make_shared<TSeenDialog>();
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, seen, buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        seen->Title = box->windowTitle();
        seen->Text = box->text();
        seen->Position = box->pos();
        seen->Size = box->size();
        for (QAbstractButton* button : box->buttons()) {
            seen->Buttons << button->text();
            if (button->text() == buttonText) button->click();
        }
    });
    poll->start();
    return seen;
}

inline QStringList EntryTexts(const Quillet::TForm1& form) {
    QStringList texts;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        texts << form.ListBox1->item(i)->text();
    return texts;
}

// The centre of entry i in the list's own coordinates.
inline QPoint EntryPoint(const Quillet::TForm1& form, int i) {
    return form.ListBox1->visualItemRect(form.ListBox1->item(i)).center();
}

inline void MakePicture(const std::string& arguments, const std::string& fileName) {
    ASSERT_EQ(RunCommand("convert " + arguments + " " + ShellQuote(fileName) + " 2>/dev/null"), 0)
        << fileName;
}

} // namespace QuilletTest
