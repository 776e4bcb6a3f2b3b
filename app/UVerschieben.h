#pragma once
// The dialog that moves the capture times of a series: which pictures, and by how much,
// typed as an amount or as the right time of the shown picture.

#include "platform/DateTime.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Quillet {

class TVerschiebenForm : public QDialog {
    Q_OBJECT
public:
    // camera names the shown picture's camera (empty when unknown); cameraCount and
    // allCount are the dated pictures of that camera and of the whole list; shownTime is the
    // capture time of the shown picture.
    TVerschiebenForm(QWidget* owner, int left, int top, const QString& camera, int cameraCount,
                     int allCount, TDateTime shownTime);

    QRadioButton* CameraButton;
    QRadioButton* AllButton;
    QRadioButton* AmountButton;
    QLineEdit* AmountEdit;
    QRadioButton* ShownTimeButton;
    QLineEdit* ShownTimeEdit;
    QLabel* CountLabel;
    QPushButton* OkButton;
    QPushButton* EscButton;

    // After OK: the amount in seconds, and whether only the shown camera's pictures move.
    int64_t Seconds = 0;
    bool SameCamera = false;
    bool Confirmed = false;

    void OkClick();
    void EscClick();

protected:
    void done(int result) override;

private:
    void UpdateCount();
    int FCameraCount;
    int FAllCount;
    TDateTime FShownTime;
};

} // namespace Quillet
