#include "UUmbenennen.h"

#include "DialogSupport.h"
#include "Texts.h"
#include "UQuillet.h"
#include "core/FileCommands.h"
#include "core/RenameJournal.h"
#include "platform/FileOps.h"
#include "platform/TextConv.h"
#include "platform/UserFolders.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace Quillet {

namespace {
constexpr int FontPoints = 12;
constexpr int FormHeight = 150;
constexpr QPoint NameEditPos{20, 30};
constexpr int NameEditWidth = 250;
constexpr int LabelGap = 3;
constexpr int ButtonTop = 80;
} // namespace

AForm::AForm(TForm1* owner, int left, int top, std::string& nameRef)
    : QDialog(owner), NameRef(nameRef), FOwner(owner) {
    setWindowTitle(QString::fromUtf8(Texts::SUmbenennen1));
    QFont dialogFont = font();
    dialogFont.setPointSize(FontPoints);
    setFont(dialogFont);
    // The width of a new form; an unshown dialog's own width() is only Qt's guess.
    resize(DefaultDialogWidth, FormHeight);
    move(left, top);

    NameEdit = new QLineEdit(this);
    NameEdit->setGeometry(NameEditPos.x(), NameEditPos.y(), NameEditWidth,
                          NameEdit->sizeHint().height());
    NameEdit->setText(QString::fromStdString(BytesToDisplayText(SingleRenameFieldText(NameRef))));
    NameEdit->installEventFilter(this);
    NameEditLabel = new QLabel(QString::fromUtf8(Texts::SNameEditLabel), this);
    NameEditLabel->adjustSize();
    NameEditLabel->move(NameEditPos.x(), NameEditPos.y() - NameEditLabel->height() - LabelGap);
    NameEditLabel->setBuddy(NameEdit);

    OkButton = new QPushButton(QString::fromUtf8(Texts::SOkButton), this);
    EscButton = new QPushButton(QString::fromUtf8(Texts::SEscButton), this);
    const QSize buttonSize = DialogButtonSize(*OkButton).expandedTo(DialogButtonSize(*EscButton));
    const int okLeft = (width() - 2 * buttonSize.width()) / 3;
    OkButton->setGeometry(okLeft, ButtonTop, buttonSize.width(), buttonSize.height());
    EscButton->setGeometry(2 * okLeft + buttonSize.width(), ButtonTop, buttonSize.width(),
                           buttonSize.height());
    TakeKeyboardInOrder(NameEdit, OkButton, EscButton);
    // A label or field wider in the desktop's font widens the dialog, not off its edge.
    GrowToShowChildren(*this);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(EscButton, &QPushButton::clicked, this, [this] { EscClick(); });
}

void AForm::OkClick() {
    const std::string typed =
        SingleRenameTypedBytes(NameEdit->text(), SingleRenameFieldText(NameRef));
    std::string failure = SingleRenameRefusal(typed);
    const std::string newName = SingleRenameTarget(typed, NameRef);
    if (failure.empty() && newName == NameRef) {
        // The name as it was: nothing moves, and nothing is there to undo.
        Succeeded = false;
        close();
        return;
    }
    // A picture with companions moves through the journal, which may refuse (a renaming of
    // the folder still pending, a journal that cannot be written): said like a failed move.
    if (failure.empty()) {
        try {
            const TRenameResult result =
                RenameGroup(FOwner->FolderPath, {NameRef, Companions}, newName,
                            DefaultJournalFolder(UserStateFolder()));
            if (result.KeptNames.empty()) {
                NameRef = newName;
                Companions.assign(result.Names.begin() + 1, result.Names.end());
            } else {
                failure = GroupRenameFailureText(newName, result);
            }
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    Succeeded = failure.empty();
    if (!Succeeded) {
        // A plain message, centred on the screen rather than on the window.
        QMessageBox box(QMessageBox::Information, QString::fromUtf8(Texts::SMsgDlgInformation),
                        QString::fromStdString(MessageLines(failure)));
        box.addButton(QString::fromUtf8(Texts::SMsgDlgOK), QMessageBox::AcceptRole);
        box.exec();
    }
    close();
}

void AForm::EscClick() {
    Succeeded = false;
    close();
}

void AForm::DialogClose() {
    done(Succeeded ? QDialog::Accepted : QDialog::Rejected);
}

bool AForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NameEdit && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OkClick();
            return true;
        case Qt::Key_Escape:
            EscClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AForm::closeEvent(QCloseEvent* event) {
    DialogClose();
    event->accept();
}

} // namespace Quillet
