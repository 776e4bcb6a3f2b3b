#include "UKommentar.h"

#include "DialogSupport.h"
#include "Texts.h"
#include "core/CommentEdit.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Quillet {

TKommentarForm::TKommentarForm(QWidget* owner, int left, int top, std::string& comment)
    : QDialog(owner), CommentRef(comment) {
    SetUpDialog(*this, QString::fromUtf8(Texts::SKommentar1), left, top, 400, 300);
    OkButton = new QPushButton(QString::fromUtf8(Texts::SOkButton), this);
    OkButton->resize(DialogButtonSize(*OkButton));
    EscButton = new QPushButton(QString::fromUtf8(Texts::SEscButton), this);
    EscButton->resize(DialogButtonSize(*EscButton));
    CommentMemo = new QPlainTextEdit(this);
    // Enter makes a line break in the text; Tab goes on to the buttons.
    CommentMemo->setTabChangesFocus(true);
    CommentMemo->move(DialogTextMargin, DialogTextMargin);
    CommentMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CommentMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    CommentMemo->setPlainText(QString::fromStdString(ToEditLineBreaks(CommentRef)));
    CommentMemo->installEventFilter(this);
    TakeKeyboardInOrder(CommentMemo, OkButton, EscButton);
    connect(OkButton, &QPushButton::clicked, this, &TKommentarForm::OkClick);
    connect(EscButton, &QPushButton::clicked, this, &TKommentarForm::EscClick);
    // Never so small that the layout rule puts a button off the dialog's edge.
    setMinimumSize(2 * OkButton->width() + 4 * DialogButtonBottomGap,
                   DialogBottomSpace + 2 * OkButton->height());
    DialogResize();
}

void TKommentarForm::OkClick() {
    CommentRef = ToStoredLineBreaks(CommentMemo->toPlainText().toStdString());
    Confirmed = true;
    close();
}

void TKommentarForm::EscClick() {
    Confirmed = false;
    close();
}

void TKommentarForm::DialogResize() {
    const int w = width(), h = height();
    CommentMemo->resize(w - 2 * CommentMemo->x(), h - CommentMemo->y() - DialogBottomSpace);
    OkButton->move((w - 2 * OkButton->width() - 10) / 3,
                   h - OkButton->height() - DialogButtonBottomGap);
    EscButton->move(2 * OkButton->x() + OkButton->width(), OkButton->y());
}

bool TKommentarForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CommentMemo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EscClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TKommentarForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    DialogResize();
}

void TKommentarForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DialogResize();
}

void TKommentarForm::done(int) {
    QDialog::done(Confirmed ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace Quillet
