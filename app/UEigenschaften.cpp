#include "UEigenschaften.h"

#include "DialogSupport.h"
#include "Texts.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Quillet {

TEigenschaftenForm::TEigenschaftenForm(QWidget* owner, int left, int top, const std::string& report)
    : QDialog(owner), ReportRef(report) {
    SetUpDialog(*this, QString::fromUtf8(Texts::SEigenschaften1), left, top, 400, 460);
    OkButton = new QPushButton(QString::fromUtf8(Texts::SOkButton), this);
    OkButton->resize(DialogButtonSize(*OkButton));
    // The dialog only shows: Enter closes it wherever the focus is, as Esc does.
    OkButton->setDefault(true);
    ReportMemo = new QPlainTextEdit(this);
    ReportMemo->move(DialogTextMargin, DialogTextMargin);
    ReportMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReportMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ReportMemo->setReadOnly(true);
    // The report's lines end in CR LF; the text area breaks lines at LF alone.
    ReportMemo->setPlainText(QString::fromStdString(ReportRef).remove(QLatin1Char('\r')));
    ReportMemo->installEventFilter(this);
    connect(OkButton, &QPushButton::clicked, this, &TEigenschaftenForm::OkClick);
    // Never so small that the layout rule puts the button off the dialog's edge.
    setMinimumSize(OkButton->width() + 4 * DialogButtonBottomGap,
                   DialogBottomSpace + 2 * OkButton->height());
    DialogResize();
}

void TEigenschaftenForm::OkClick() {
    close();
}

void TEigenschaftenForm::DialogResize() {
    const int w = width(), h = height();
    ReportMemo->resize(w - 2 * ReportMemo->x(), h - ReportMemo->y() - DialogBottomSpace);
    OkButton->move((w - OkButton->width() - 10) / 2,
                   h - OkButton->height() - DialogButtonBottomGap);
}

bool TEigenschaftenForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ReportMemo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEigenschaftenForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    DialogResize();
}

void TEigenschaftenForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DialogResize();
}

void TEigenschaftenForm::done(int) {
    QDialog::done(Confirmed ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace Quillet
