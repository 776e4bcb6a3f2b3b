#include "UZeiten.h"

#include "DialogSupport.h"
#include "Texts.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace Quillet {

namespace {
constexpr int DefaultFormWidth = 320;
constexpr int FormHeight = 150;
} // namespace

ZeitForm::ZeitForm(QWidget* owner, int left, int top, std::string& time)
    : QDialog(owner), TimeRef(time) {
    SetUpDialog(*this, QString::fromUtf8(Texts::SZeitFormCaption), left, top, DefaultFormWidth,
                FormHeight);
    OkButton = new QPushButton(QString::fromUtf8(Texts::SOkButton), this);
    OkButton->setGeometry(QRect(QPoint(60, 80), DialogButtonSize(*OkButton)));
    EscButton = new QPushButton(QString::fromUtf8(Texts::SEscButton), this);
    EscButton->setGeometry(QRect(QPoint(160, 80), DialogButtonSize(*EscButton)));
    TimeEdit = new QLineEdit(QString::fromStdString(TimeRef), this);
    TimeEdit->setGeometry(20, 30, 250, TimeEdit->sizeHint().height());
    TimeEditLabel = new QLabel(QString::fromUtf8(Texts::STimeEditLabel), this);
    TimeEditLabel->adjustSize();
    TimeEditLabel->move(20, 30 - TimeEditLabel->height() - 3);
    TimeEditLabel->setBuddy(TimeEdit);
    TimeEdit->installEventFilter(this);
    TakeKeyboardInOrder(TimeEdit, OkButton, EscButton);
    GrowToShowChildren(*this);
    connect(OkButton, &QPushButton::clicked, this, &ZeitForm::OkClick);
    connect(EscButton, &QPushButton::clicked, this, &ZeitForm::EscClick);
}

void ZeitForm::OkClick() {
    const QString text = TrimCaptureTimeText(TimeEdit->text());
    TTypedCaptureTime typed;
    if (!TryParseCaptureTime(text.toStdString(), typed)) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(Texts::SApplicationTitle),
                        QString::fromUtf8(SNonsenseTime), QMessageBox::NoButton, this);
        box.addButton(QString::fromUtf8(Texts::SMsgDlgOK), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    TimeRef = text.toStdString();
    Confirmed = true;
    close();
}

void ZeitForm::EscClick() {
    Confirmed = false;
    close();
}

bool ZeitForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TimeEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OkClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ZeitForm::done(int) {
    QDialog::done(Confirmed ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace Quillet
