#pragma once
// The read-only dialog that shows the properties report of one picture.

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace Quillet {

class TEigenschaftenForm : public QDialog {
    Q_OBJECT
public:
    TEigenschaftenForm(QWidget* owner, int left, int top, const std::string& report);

    QPushButton* OkButton;
    QPlainTextEdit* ReportMemo;
    const std::string& ReportRef;
    bool Confirmed = false; // never set: the dialog only shows

    void OkClick();
    void DialogResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

} // namespace Quillet
