#pragma once
// The dialog that gives one picture file a new name.

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Quillet {

class TForm1;

class AForm : public QDialog {
public:
    // Opens at (left, top); nameRef holds the file name and gets the new one on success.
    AForm(TForm1* owner, int left, int top, std::string& nameRef);

    QPushButton* OkButton;
    QPushButton* EscButton;
    QLineEdit* NameEdit;
    QLabel* NameEditLabel;
    std::string& NameRef;
    // The picture's companions, which take its new stem with it; their new names on success.
    std::vector<std::string> Companions;
    bool Succeeded = false;

    void OkClick();
    void EscClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DialogClose();
    TForm1* FOwner;
};

} // namespace Quillet
