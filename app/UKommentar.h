#pragma once
// The dialog that edits the comment of a JPEG picture.

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace Quillet {

class TKommentarForm : public QDialog {
    Q_OBJECT
public:
    // comment holds the text to show; after OK it holds the edited text, lines ending in
    // CR LF.
    TKommentarForm(QWidget* owner, int left, int top, std::string& comment);

    QPushButton* OkButton;
    QPushButton* EscButton;
    QPlainTextEdit* CommentMemo;
    std::string& CommentRef;
    bool Confirmed = false;

    void OkClick();
    void EscClick();
    void DialogResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

} // namespace Quillet
