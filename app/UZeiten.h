#pragma once
// The dialog that asks for a new capture time.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Quillet {

class ZeitForm : public QDialog {
    Q_OBJECT
public:
    // time holds the text to offer; after OK it holds the confirmed, trimmed text.
    ZeitForm(QWidget* owner, int left, int top, std::string& time);

    QPushButton* OkButton;
    QPushButton* EscButton;
    QLineEdit* TimeEdit;
    QLabel* TimeEditLabel;
    std::string& TimeRef;
    bool Confirmed = false;

    void OkClick();
    void EscClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
};

} // namespace Quillet
