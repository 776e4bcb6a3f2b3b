#include "UDatumspruefung.h"

#include "DialogSupport.h"
#include "platform/TextConv.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace Quillet {

namespace {
inline constexpr const char* SDateCheckCaption = "Datumsprüfung";
inline constexpr const char* SDateCheckHeading =
    "Bei diesen Bildern ist die Aufnahmezeit zweifelhaft:";
inline constexpr const char* SShowPicture = "Bild zeigen";
inline constexpr const char* SClose = "Schließen";
// Wide enough for a name and its reason on one line.
constexpr int ListWidthChars = 90;
constexpr int ListRows = 12;
} // namespace

TDatumspruefungForm::TDatumspruefungForm(QWidget* owner, int left, int top,
                                         const std::vector<TDateFinding>& findings)
    : QDialog(owner), FFindings(findings) {
    SetUpDialog(*this, QString::fromUtf8(SDateCheckCaption), left, top, 0, 0);
    auto* heading = new QLabel(QString::fromUtf8(SDateCheckHeading), this);
    FindingsList = new QListWidget(this);
    for (const TDateFinding& finding : findings)
        FindingsList->addItem(QString::fromStdString(BytesToDisplayText(finding.Name)) +
                              QStringLiteral(": ") + QString::fromStdString(finding.Text));
    FindingsList->setCurrentRow(0);
    FindingsList->setMinimumSize(fontMetrics().averageCharWidth() * ListWidthChars,
                                 fontMetrics().height() * ListRows);
    ShowButton = new QPushButton(QString::fromUtf8(SShowPicture), this);
    CloseButton = new QPushButton(QString::fromUtf8(SClose), this);
    ShowButton->setDefault(true);
    connect(ShowButton, &QPushButton::clicked, this, &TDatumspruefungForm::ShowClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FindingsList, &QListWidget::itemActivated, this, &TDatumspruefungForm::ShowClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ShowButton);
    buttons->addWidget(CloseButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(FindingsList);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(layout->totalSizeHint());
}

void TDatumspruefungForm::ShowClick() {
    const int row = FindingsList->currentRow();
    if (row < 0 || row >= int(FFindings.size())) return;
    ChosenName = FFindings[size_t(row)].Name;
    accept();
}

} // namespace Quillet
