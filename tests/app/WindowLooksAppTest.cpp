// What the user sees of the window and its dialogs: every control inside its window, no
// caption wider than its button, a window that never hides its controls. The suite runs
// at scale 1 and again at QT_SCALE_FACTOR 1.5.

#include "AppTestSupport.h"
#include "app/UEigenschaften.h"
#include "app/UKommentar.h"
#include "app/UUmbenennen.h"
#include "app/UZeiten.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTest>

using namespace Quillet;
using namespace QuilletTest;

namespace {

// The room a button gives its caption, as its style draws it.
int CaptionRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

void ExpectCaptionsFit(const QWidget& window) {
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        const QString caption = QString(button->text()).remove('&');
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(caption), CaptionRoom(*button))
            << caption.toStdString();
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // A label that wraps its lines shows all of its text at any width.
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                  label->contentsRect().width())
            << label->text().toStdString();
    }
}

// Every visible control lies inside the window's client area.
void ExpectChildrenInside(const QWidget& window) {
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        EXPECT_TRUE(window.rect().contains(child->geometry()))
            << child->metaObject()->className() << " " << child->objectName().toStdString()
            << " at " << child->x() << "," << child->y() << " " << child->width() << "x"
            << child->height() << " in " << window.width() << "x" << window.height();
    }
}

// Shows the next modal dialog of type TDialog to check, then closes it.
template <class TDialog>
std::shared_ptr<bool> CheckNextDialog(std::function<void(TDialog&)> check) {
    auto seen = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, seen, check] {
        auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        *seen = true;
        check(*dialog);
        dialog->close();
    });
    poll->start();
    return seen;
}

class WindowLooks : public testing::Test {
protected:
    void SetUp() override {
        MakePicture("-size 8x8 xc:red", Dir / "Bild 001.jpg");
        Form = OpenWindow(Dir, Dir.Path().string());
    }
    TTempDir Dir;
    std::unique_ptr<TForm1> Form;
};

TEST_F(WindowLooks, MainWindowShowsEveryCaptionWhole) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ExpectCaptionsFit(*Form);
    ExpectChildrenInside(*Form);
    // The buttons of a row do not cover each other.
    const QList<QPushButton*> buttons = {Form->ExtensionCaseButton, Form->RenameAllButton,
                                         Form->QuitButton, Form->SortByNameButton,
                                         Form->SortByTimeButton};
    for (const QPushButton* a : buttons) {
        for (const QPushButton* b : buttons) {
            if (a == b) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()));
        }
    }
}

// The first size fits the screen's free area with a title bar, its status bar on screen: at
// a scale of 1.5 the 1600 x 1000 screen has room for 1067 x 667 of the window's units.
TEST_F(WindowLooks, FirstSizeFitsTheScreensFreeArea) {
    const QRect available = Form->screen()->availableGeometry();
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        EXPECT_EQ(Form->size(), QSize(1200, 727));
    } else {
        ASSERT_EQ(available.size(), QSize(1067, 667));
        EXPECT_LE(Form->frameGeometry().height() + 30, available.height());
    }
    EXPECT_LE(Form->frameGeometry().width(), available.width());
    const QPoint statusBottom =
        Form->StatusBar1->mapToGlobal(QPoint(0, Form->StatusBar1->height() - 1));
    EXPECT_LE(statusBottom.y(), available.bottom());
    ExpectChildrenInside(*Form);
}

TEST_F(WindowLooks, SmallWindowKeepsEveryControlAndLargeOneGivesThePreviewTheRoom) {
    ResizeWindow(*Form, {640, 480});
    EXPECT_GE(Form->width(), Form->minimumWidth());
    ExpectChildrenInside(*Form);
    EXPECT_GE(Form->Image1->width(), 160);
    EXPECT_GE(Form->Image1->height(), 120);
    EXPECT_GE(Form->PictureList->width(), 120);
    EXPECT_LE(Form->Image1->geometry().bottom(), Form->StatusBar1->y());

    ResizeWindow(*Form, {1200, 727});
    const QRect list = Form->PictureList->geometry();
    const int previewWidth = Form->Image1->width();
    ResizeWindow(*Form, {1500, 900});
    EXPECT_EQ(Form->PictureList->width(), list.width());
    EXPECT_EQ(Form->Image1->width(), previewWidth + 300);
    ExpectChildrenInside(*Form);
}

TEST_F(WindowLooks, DraggingTheSplitterWidensTheList) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QWidget* handle = Form->ListSplitter;
    EXPECT_EQ(handle->x(), Form->PictureList->geometry().right() + 1);
    const int listWidth = Form->PictureList->width();
    const int previewLeft = Form->Image1->x();
    const QPoint grab = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(100, 0)),
                     handle->mapToGlobal(QPointF(grab + QPoint(100, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(100, 0));
    EXPECT_EQ(Form->PictureList->width(), listWidth + 100);
    EXPECT_EQ(Form->Image1->x(), previewLeft + 100);
    ExpectChildrenInside(*Form);
    ExpectCaptionsFit(*Form);
}

TEST_F(WindowLooks, DialogsShowAllTheirChildren) {
    Form->PictureList->SetCurrentRow(0);
    auto rename = CheckNextDialog<AForm>([](AForm& d) {
        ExpectChildrenInside(d);
        ExpectCaptionsFit(d);
        EXPECT_GE(d.width(), 320);
    });
    Form->Umbenennen1Click();
    EXPECT_TRUE(*rename);
    auto time = CheckNextDialog<ZeitForm>([](ZeitForm& d) {
        ExpectChildrenInside(d);
        ExpectCaptionsFit(d);
    });
    Form->Aufnahmezeit1Click();
    EXPECT_TRUE(*time);
    auto comment = CheckNextDialog<TKommentarForm>([](TKommentarForm& d) {
        ExpectChildrenInside(d);
        ExpectCaptionsFit(d);
        d.resize(50, 50);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return d.size() == QSize(50, 50).expandedTo(d.minimumSize()); }, 20000));
        ExpectChildrenInside(d);
    });
    Form->Kommentar1Click();
    EXPECT_TRUE(*comment);
    auto report = CheckNextDialog<TEigenschaftenForm>([](TEigenschaftenForm& d) {
        ExpectChildrenInside(d);
        ExpectCaptionsFit(d);
    });
    Form->Eigenschaften1Click();
    EXPECT_TRUE(*report);
    auto question = CheckNextDialog<QMessageBox>([](QMessageBox& box) {
        ExpectChildrenInside(box);
        ExpectCaptionsFit(box);
    });
    Form->CenteredMessageDlg("Soll das Bild wirklich gelöscht werden?", TMsgDlgType::mtWarning,
                             TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
    EXPECT_TRUE(*question);
}

} // namespace
