// The small dialogs take the keyboard: the field has the focus when they open, Tab goes
// field, Ok, Esc, and Enter presses the button that has the focus.

#include "AppTestSupport.h"
#include "app/UEigenschaften.h"
#include "app/UKommentar.h"
#include "app/UZeiten.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Quillet;
using namespace QuilletTest;

namespace {

struct TDialogKeys {
    const char* Name;
    std::function<std::unique_ptr<QDialog>(std::string& value)> Open;
    std::function<QString(QDialog&)> FieldText;
    std::string Value;
};

std::vector<TDialogKeys> Dialogs() {
    return {
        {"Aufnahmezeit",
         [](std::string& value) { return std::make_unique<ZeitForm>(nullptr, 0, 0, value); },
         [](QDialog& d) { return static_cast<ZeitForm&>(d).TimeEdit->text(); },
         "14.07.2024 10:21:37"},
        {"Kommentar",
         [](std::string& value) { return std::make_unique<TKommentarForm>(nullptr, 0, 0, value); },
         [](QDialog& d) { return static_cast<TKommentarForm&>(d).CommentMemo->toPlainText(); },
         "Strand"},
    };
}

QWidget* ShowAndFocus(QDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    return QApplication::focusWidget();
}

} // namespace

TEST(DialogKeys, FieldHasTheFocusAndTabAndEnterReachTheButtons) {
    for (const auto& c : Dialogs()) {
        SCOPED_TRACE(c.Name);
        std::string value = c.Value;
        auto dialog = c.Open(value);
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 2);
        QPushButton* okButton = buttons[0]->text() == "Ok" ? buttons[0] : buttons[1];
        QPushButton* escButton = buttons[0]->text() == "Esc" ? buttons[0] : buttons[1];

        // Typing goes into the field at once.
        QWidget* field = ShowAndFocus(*dialog);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field));
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, "7");
        EXPECT_EQ(c.FieldText(*dialog), QString::fromStdString(c.Value) + "7");

        // Tab: Ok, then Esc; Enter on the focused Esc cancels.
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), okButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), escButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(value, c.Value);

        // Enter on the focused Ok confirms the field as it is.
        auto again = c.Open(value);
        field = ShowAndFocus(*again);
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(again->isVisible());
        EXPECT_EQ(again->result(), QDialog::Accepted);
        EXPECT_EQ(value, c.Value);
    }
}

// The properties only show: Enter closes them as Esc does, wherever the focus is, also as
// the dialog opens.
TEST(DialogKeys, PropertiesCloseWithEnterAndEsc) {
    const std::string report = "Hersteller: Canon\r\nKameramodell: –\r\n";
    enum TFocus { fAsOpened, fOnReport, fOnButton };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        for (const TFocus focus : {fAsOpened, fOnReport, fOnButton}) {
            SCOPED_TRACE(testing::Message() << "key " << QKeySequence(key).toString().toStdString()
                                            << ", focus case " << focus);
            TEigenschaftenForm dialog(nullptr, 0, 0, report);
            ASSERT_NE(ShowAndFocus(dialog), nullptr);
            QWidget* target = focus == fOnReport   ? static_cast<QWidget*>(dialog.ReportMemo)
                              : focus == fOnButton ? dialog.OkButton
                                                   : QApplication::focusWidget();
            target->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }));
            QTest::keyClick(target, key);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
    }
}
