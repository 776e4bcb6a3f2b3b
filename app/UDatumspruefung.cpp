#include "UDatumspruefung.h"

#include "DialogSupport.h"
#include "Texts.h"
#include "platform/TextConv.h"
#include "platform/TextFormat.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <set>

namespace Quillet {

namespace {
// Wide enough for a name and its reason on one line.
constexpr int ListWidthChars = 90;
constexpr int ListRows = 12;
} // namespace

TDatumspruefungForm::TDatumspruefungForm(QWidget* owner, int left, int top,
                                         const std::vector<TDateFinding>& findings)
    : QDialog(owner), FFindings(findings) {
    SetUpDialog(*this, QString::fromUtf8(Texts::SDateCheckCaption), left, top, 0, 0);
    // A picture may be doubtful for more than one reason.
    std::set<std::string> pictures;
    for (const TDateFinding& finding : findings)
        pictures.insert(finding.Name);
    auto* heading = new QLabel(
        QString::fromUtf8(CountForm(int64_t(pictures.size()), Texts::SDateCheckHeadingOne,
                                    Texts::SDateCheckHeading)),
        this);
    FindingsList = new QListWidget(this);
    for (const TDateFinding& finding : findings)
        FindingsList->addItem(QString::fromStdString(BytesToDisplayText(finding.Name)) +
                              QStringLiteral(": ") + QString::fromStdString(finding.Text));
    FindingsList->setCurrentRow(0);
    FindingsList->setMinimumSize(fontMetrics().averageCharWidth() * ListWidthChars,
                                 fontMetrics().height() * ListRows);
    ShowButton = new QPushButton(QString::fromUtf8(Texts::SShowPicture), this);
    CloseButton = new QPushButton(QString::fromUtf8(Texts::SClose), this);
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
