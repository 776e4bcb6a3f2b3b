#pragma once
// The dialog that moves the capture times of a series: which pictures, and by how much,
// typed as an amount or as the right time of the shown picture.

#include "platform/DateTime.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Quillet {

// A picture of another camera that the user may name as taken at the same moment as the
// shown one, and the amount that puts the shown camera on its clock.
struct TSyncReference {
    QString Name;
    int64_t Seconds = 0;
};

class TVerschiebenForm : public QDialog {
    Q_OBJECT
public:
    // camera names the shown picture's camera (empty when unknown); cameraCount and
    // allCount are the dated pictures of that camera and of the whole list; shownTime is the
    // capture time of the shown picture; references the pictures of other cameras.
    TVerschiebenForm(QWidget* owner, int left, int top, const QString& camera, int cameraCount,
                     int allCount, TDateTime shownTime,
                     std::vector<TSyncReference> references = {});

    QRadioButton* CameraButton;
    QRadioButton* AllButton;
    QRadioButton* AmountButton;
    QLineEdit* AmountEdit;
    QRadioButton* ShownTimeButton;
    QLineEdit* ShownTimeEdit;
    QRadioButton* SyncButton;
    QComboBox* SyncPicture;
    QLabel* SyncAmountLabel;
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
    void UpdateSyncAmount();
    std::vector<TSyncReference> FReferences;
    int FCameraCount;
    int FAllCount;
    TDateTime FShownTime;
};

} // namespace Quillet
