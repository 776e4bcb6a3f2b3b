#pragma once
// The dialog of the date check: the pictures whose capture time is doubtful, each with its
// reason, and the way from a finding to its picture.

#include "core/DateCheck.h"

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace Quillet {

class TDatumspruefungForm : public QDialog {
    Q_OBJECT
public:
    TDatumspruefungForm(QWidget* owner, int left, int top,
                        const std::vector<TDateFinding>& findings);

    QListWidget* FindingsList;
    QPushButton* ShowButton;
    QPushButton* CloseButton;

    // After "Bild zeigen" or a double click: the name of the picture to show.
    std::string ChosenName;

    void ShowClick();

private:
    const std::vector<TDateFinding>& FFindings;
};

} // namespace Quillet
