#include "UVerschieben.h"

#include "DialogSupport.h"
#include "Texts.h"
#include "core/CaptureTimeEdit.h"
#include "core/CaptureTimeShift.h"
#include "core/CaptureTimeText.h"
#include "platform/TextFormat.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace Quillet {

namespace {
constexpr int EditWidthChars = 22;
} // namespace

TVerschiebenForm::TVerschiebenForm(QWidget* owner, int left, int top, const QString& camera,
                                   int cameraCount, int allCount, TDateTime shownTime,
                                   std::vector<TSyncReference> references)
    : QDialog(owner), FReferences(std::move(references)), FCameraCount(cameraCount),
      FAllCount(allCount), FShownTime(shownTime) {
    SetUpDialog(*this, QString::fromUtf8(Texts::SShiftCaption), left, top, 0, 0);
    CameraButton = new QRadioButton(
        QString::fromUtf8(Texts::SShiftSameCamera)
            .arg(camera.isEmpty() ? QString::fromUtf8(Texts::SUnknownCamera) : camera)
            .arg(cameraCount),
        this);
    AllButton = new QRadioButton(QString::fromUtf8(Texts::SShiftAllPictures).arg(allCount), this);
    auto* which = new QButtonGroup(this);
    which->addButton(CameraButton);
    which->addButton(AllButton);
    (cameraCount > 0 ? CameraButton : AllButton)->setChecked(true);
    CameraButton->setEnabled(cameraCount > 0);

    AmountButton = new QRadioButton(QString::fromUtf8(Texts::SShiftByAmount), this);
    AmountEdit = new QLineEdit(QStringLiteral("+01:00:00"), this);
    ShownTimeButton = new QRadioButton(QString::fromUtf8(Texts::SShiftShownTakenAt), this);
    ShownTimeEdit = new QLineEdit(CaptureTimeText(shownTime), this);
    SyncButton = new QRadioButton(QString::fromUtf8(Texts::SShiftLikeOtherCamera), this);
    SyncPicture = new QComboBox(this);
    for (const TSyncReference& reference : FReferences)
        SyncPicture->addItem(reference.Name);
    SyncAmountLabel = new QLabel(this);
    // Only the shown camera's pictures move onto another camera's clock.
    SyncButton->setEnabled(!FReferences.empty() && cameraCount > 0);
    SyncPicture->setEnabled(SyncButton->isEnabled());
    auto* how = new QButtonGroup(this);
    how->addButton(AmountButton);
    how->addButton(ShownTimeButton);
    how->addButton(SyncButton);
    AmountButton->setChecked(true);
    const int editWidth = fontMetrics().averageCharWidth() * EditWidthChars;
    AmountEdit->setMinimumWidth(editWidth);
    ShownTimeEdit->setMinimumWidth(editWidth);
    // Typing into a field chooses it.
    connect(AmountEdit, &QLineEdit::textEdited, AmountButton,
            [this] { AmountButton->setChecked(true); });
    connect(ShownTimeEdit, &QLineEdit::textEdited, ShownTimeButton,
            [this] { ShownTimeButton->setChecked(true); });
    connect(SyncPicture, &QComboBox::activated, SyncButton,
            [this] { SyncButton->setChecked(true); });
    connect(SyncPicture, &QComboBox::currentIndexChanged, this, [this] { UpdateSyncAmount(); });
    connect(SyncButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) CameraButton->setChecked(true);
        AllButton->setEnabled(!on);
    });
    UpdateSyncAmount();

    CountLabel = new QLabel(this);
    connect(which, &QButtonGroup::buttonToggled, this, [this] { UpdateCount(); });
    UpdateCount();

    OkButton = new QPushButton(QString::fromUtf8(Texts::SOkButton), this);
    EscButton = new QPushButton(QString::fromUtf8(Texts::SEscButton), this);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &TVerschiebenForm::OkClick);
    connect(EscButton, &QPushButton::clicked, this, &TVerschiebenForm::EscClick);

    auto* grid = new QGridLayout;
    grid->addWidget(AmountButton, 0, 0);
    grid->addWidget(AmountEdit, 0, 1);
    grid->addWidget(ShownTimeButton, 1, 0);
    grid->addWidget(ShownTimeEdit, 1, 1);
    grid->addWidget(SyncButton, 2, 0);
    grid->addWidget(SyncPicture, 2, 1);
    grid->addWidget(SyncAmountLabel, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(EscButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CameraButton);
    layout->addWidget(AllButton);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addLayout(grid);
    layout->addWidget(CountLabel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // The dialog takes the size its layout asks for, so no control lies outside it.
    resize(layout->totalSizeHint());
}

void TVerschiebenForm::UpdateCount() {
    const int count = CameraButton->isChecked() ? FCameraCount : FAllCount;
    CountLabel->setText(
        QString::fromUtf8(CountForm(count, Texts::SShiftCountOne, Texts::SShiftCount)).arg(count));
}

void TVerschiebenForm::UpdateSyncAmount() {
    const int index = SyncPicture->currentIndex();
    SyncAmountLabel->setText(
        index < 0
            ? QString()
            : QString::fromUtf8(Texts::SShiftSyncAmount)
                  .arg(QString::fromStdString(TimeShiftText(FReferences[size_t(index)].Seconds))));
}

void TVerschiebenForm::OkClick() {
    std::optional<int64_t> seconds;
    if (SyncButton->isChecked() && SyncPicture->currentIndex() >= 0) {
        seconds = FReferences[size_t(SyncPicture->currentIndex())].Seconds;
    } else if (AmountButton->isChecked()) {
        seconds = ParseTimeShift(TrimCaptureTimeText(AmountEdit->text()).toStdString());
    } else {
        TDateTime typed;
        if (TryParseCaptureTime(ShownTimeEdit->text().toStdString(), typed))
            seconds = std::llround((typed - FShownTime) * SecsPerDay);
    }
    if (!seconds) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(Texts::SApplicationTitle),
                        QString::fromUtf8(SNonsenseTime), QMessageBox::NoButton, this);
        box.addButton(QString::fromUtf8(Texts::SMsgDlgOK), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    Seconds = *seconds;
    SameCamera = CameraButton->isChecked();
    Confirmed = true;
    close();
}

void TVerschiebenForm::EscClick() {
    Confirmed = false;
    close();
}

void TVerschiebenForm::done(int) {
    QDialog::done(Confirmed ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace Quillet
