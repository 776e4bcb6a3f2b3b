#include "UQuillet.h"

#include "Texts.h"
#include "UMyShellTree.h"
#include "core/CaptureTimeText.h"
#include "core/FolderScan.h"
#include "platform/FileOps.h"
#include "platform/TextConv.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>

namespace Quillet {

TForm1* Form1 = nullptr;

namespace {

// Positions and sizes of the window's controls at 96 dots per inch.
constexpr QRect Image1Bounds{490, 158, 567, 351};
constexpr QRect ListBox1Bounds{266, 36, 218, 465};
constexpr QRect Button2Bounds{568, 63, 137, 33};
constexpr QRect Edit1Bounds{8, 6, 537, 26};
constexpr QRect Button3Bounds{744, 62, 137, 33};
constexpr QRect LabeledEdit1Bounds{568, 30, 137, 26};
constexpr QRect LabeledEdit1LabelBounds{568, 9, 130, 18};
constexpr QRect Button1Bounds{744, 22, 137, 33};
constexpr QRect Button4Bounds{568, 102, 137, 33};
constexpr QRect Button5Bounds{744, 102, 137, 33};
constexpr QRect StatusBar1Bounds{0, 657, 1107, 19};
constexpr QRect Panel1Bounds{8, 36, 252, 465};
constexpr int StatusPanelWidth = 300;
constexpr int ListItemHeight = 18;
constexpr int FormWidth = 1200;
constexpr int FormHeight = 727;
constexpr int FormFontPoints = 12;
constexpr int FolderTreeFontPoints = 10;
constexpr int Edit1FontPoints = 10;
// Space kept between the status bar or the right edge and the controls that grow.
constexpr int ResizeMargin = 5;
// The popup menu opens this far right of the mouse.
constexpr int PopupOffsetX = 15;
// Marks a drag of a list entry; the entry itself travels in DragIndex.
constexpr const char* ListEntryMimeType = "application/x-quillet-list-entry";

class TItemHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Taller when the font needs it, so that no underscore or descender is cut off.
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                std::max(ListItemHeight, option.fontMetrics.height())};
    }
};

// A message box that places itself centred over the main window once it knows its size.
class TCenteredMessageBox : public QMessageBox {
public:
    TCenteredMessageBox(QWidget* mainWindow) : QMessageBox(mainWindow), FMainWindow(mainWindow) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QRect window = FMainWindow->frameGeometry();
        move(window.left() + (window.width() - width()) / 2,
             window.top() + (window.height() - height()) / 2);
    }

private:
    QWidget* FMainWindow;
};

QPushButton* MakeButton(QWidget* parent, QRect bounds, const char* caption, const char* hint) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(bounds);
    button->setToolTip(QString::fromUtf8(hint));
    return button;
}

QAction* MakeMenuItem(QMenu* menu, const char* caption) {
    return menu->addAction(QString::fromUtf8(caption));
}

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TPictureItem::TPictureItem(std::string fileName, std::unique_ptr<TZusatz> zusatz)
    : QListWidgetItem(QString::fromStdString(BytesToDisplayText(fileName))),
      FFileName(std::move(fileName)), FZusatz(std::move(zusatz)) {}

void TPictureItem::SetFileName(std::string fileName) {
    FFileName = std::move(fileName);
    setText(QString::fromStdString(BytesToDisplayText(FFileName)));
}

void TImageView::SetPicture(QImage picture) {
    FPicture = std::move(picture);
    update();
}

void TImageView::paintEvent(QPaintEvent*) {
    if (FPicture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), FittedSize(FPicture.size(), size())), FPicture);
}

TForm1::TForm1(const QString& settingsFile) {
    CreateControls();
    ConnectEvents();
    RunGuarded([&] { FormCreate(settingsFile); });
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

QString TForm1::DefaultSettingsFile() {
    return TMyShellTree::DefaultSettingsFile();
}

void TForm1::CreateControls() {
    setWindowTitle(QString::fromUtf8(Texts::SApplicationTitle));

    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(ListBox1Bounds);
    ListBox1->setToolTip(QString::fromUtf8(Texts::SListBox1Hint));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setItemDelegate(new TItemHeightDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    ListBox1->viewport()->setCursor(Qt::PointingHandCursor);
    ListBox1->viewport()->setAcceptDrops(true);

    Button2 = MakeButton(this, Button2Bounds, Texts::SButton2Caption, Texts::SButton2Hint);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(Edit1Bounds);
    Edit1->setToolTip(QString::fromUtf8(Texts::SEdit1Hint));

    Button3 = MakeButton(this, Button3Bounds, Texts::SButton3Caption, Texts::SButton3Hint);

    LabeledEdit1 = new QLineEdit(QString::fromUtf8(Texts::SLabeledEdit1Text), this);
    LabeledEdit1->setGeometry(LabeledEdit1Bounds);
    LabeledEdit1->setToolTip(QString::fromUtf8(Texts::SLabeledEdit1Hint));
    LabeledEdit1Label = new QLabel(QString::fromUtf8(Texts::SLabeledEdit1Label), this);
    LabeledEdit1Label->setGeometry(LabeledEdit1LabelBounds);
    LabeledEdit1Label->setBuddy(LabeledEdit1);

    Image1 = new TImageView(this);
    Image1->setGeometry(Image1Bounds);
    Image1->setToolTip(QString::fromUtf8(Texts::SImage1Hint));

    Button1 = MakeButton(this, Button1Bounds, Texts::SButton1Caption, Texts::SButton1Hint);
    Button1->setProperty("Tag", 0);

    PopupMenu1 = new QMenu(this);
    Lschen1 = MakeMenuItem(PopupMenu1, Texts::SLschen1);
    Umbenennen1 = MakeMenuItem(PopupMenu1, Texts::SUmbenennen1);
    Aufnahmezeit1 = MakeMenuItem(PopupMenu1, Texts::SAufnahmezeit1);
    Kommentar1 = MakeMenuItem(PopupMenu1, Texts::SKommentar1);
    Kopieren1 = MakeMenuItem(PopupMenu1, Texts::SKopieren1);
    Eigenschaften1 = MakeMenuItem(PopupMenu1, Texts::SEigenschaften1);
    N90drehen1 = MakeMenuItem(PopupMenu1, Texts::SN90drehen1);

    Button4 = MakeButton(this, Button4Bounds, Texts::SButton4Caption, Texts::SButton4Hint);
    Button5 = MakeButton(this, Button5Bounds, Texts::SButton5Caption, Texts::SButton5Hint);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setGeometry(StatusBar1Bounds);
    for (auto*& panel : FStatusPanels) {
        panel = new QLabel(StatusBar1);
        panel->setFixedWidth(StatusPanelWidth);
        StatusBar1->addWidget(panel);
    }

    Panel1 = new QWidget(this);
    Panel1->setGeometry(Panel1Bounds);

    setTabOrder(ListBox1, Button2);
    setTabOrder(Button2, Edit1);
    setTabOrder(Edit1, Button3);
    setTabOrder(Button3, LabeledEdit1);
    setTabOrder(LabeledEdit1, Button1);
    setTabOrder(Button1, Button4);
    setTabOrder(Button4, Button5);
}

void TForm1::ConnectEvents() {
    auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunGuarded([&] { (this->*handler)(); }); };
    };
    connect(Edit1, &QLineEdit::textChanged, this, guarded(&TForm1::Edit1Change));
    connect(Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guarded(&TForm1::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guarded(&TForm1::Button4Click));
    connect(Button5, &QPushButton::clicked, this, guarded(&TForm1::Button5Click));
    connect(Lschen1, &QAction::triggered, this, guarded(&TForm1::Lschen1Click));
    connect(Umbenennen1, &QAction::triggered, this, guarded(&TForm1::Umbenennen1Click));
    connect(Aufnahmezeit1, &QAction::triggered, this, guarded(&TForm1::Aufnahmezeit1Click));
    connect(Kommentar1, &QAction::triggered, this, guarded(&TForm1::Kommentar1Click));
    connect(Kopieren1, &QAction::triggered, this, guarded(&TForm1::Kopieren1Click));
    connect(Eigenschaften1, &QAction::triggered, this, guarded(&TForm1::Eigenschaften1Click));
    connect(N90drehen1, &QAction::triggered, this, guarded(&TForm1::N90drehen1Click));
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    Image1->installEventFilter(this);
}

void TForm1::FormCreate(const QString& settingsFile) {
    QFont formFont = QApplication::font();
    formFont.setPointSize(FormFontPoints);
    setFont(formFont);
    OrderChanged = false;
    ShownIndex = -1;
    // The tree selects its start folder while it is built, which fills the list.
    FolderTree = new TMyShellTree(Panel1, Edit1, settingsFile);
    setTabOrder(Button5, FolderTree);
    FolderTree->setFont(QFont(formFont.family(), FolderTreeFontPoints));
    Edit1->setFont(QFont(formFont.family(), Edit1FontPoints));
    // The status bar keeps the desktop's own font, as status bars do.
    StatusBar1->setFont(QApplication::font());
    // The caption label grows with its text in whatever font the desktop has.
    LabeledEdit1Label->resize(
        std::max(LabeledEdit1Label->width(), LabeledEdit1Label->sizeHint().width()),
        LabeledEdit1Label->height());

    FolderPath = QFile::encodeName(FolderTree->Path()).toStdString();
    if (FolderPath.empty() || FolderPath.back() != '/') FolderPath += '/';
    resize(FormWidth, FormHeight);
}

void TForm1::Edit1Change() {
    if (Edit1->text().isEmpty()) {
        // Setting the text runs this handler again, which scans the root folder.
        Edit1->setText(QStringLiteral("/"));
        return;
    }
    FolderPath = QFile::encodeName(Edit1->text()).toStdString();
    if (FolderPath.back() != '/') FolderPath += '/';
    Bildereinlesen();
}

void TForm1::FormResize() {
    StatusBar1->setGeometry(0, height() - StatusBar1->height(), width(), StatusBar1->height());
    const int statusTop = StatusBar1->y();
    ListBox1->resize(ListBox1->width(), statusTop - ListBox1->y() - ResizeMargin);
    Panel1->resize(Panel1->width(), ListBox1->height());
    Image1->resize(width() - Image1->x() - ResizeMargin, statusTop - Image1->y() - ResizeMargin);
    if (!FPreviewFile.empty() && PreviewNeedsSharperDecode(FPreview, PreviewArea())) {
        // A preview decoded for a smaller window; a failure keeps the one it has.
        try {
            LoadPreview(FPreviewFile, FPreviewTurnCode);
        } catch (const std::exception&) {
        }
    }
}

void TForm1::Button3Click() {
    close();
}

void TForm1::FormCloseQuery(bool& canClose) {
    canClose = true;
    if (!OrderChanged) return;
    QApplication::beep();
    canClose =
        CenteredMessageDlg(QString::fromUtf8(Texts::SOrderNotApplied), TMsgDlgType::mtConfirmation,
                           TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
}

void TForm1::FormClose() {
    ListBox1->clear();
    delete FolderTree;
    FolderTree = nullptr;
}

TPictureItem* TForm1::Entry(int index) const {
    return static_cast<TPictureItem*>(ListBox1->item(index));
}

std::string TForm1::FullName(int index) const {
    const TPictureItem* entry = Entry(index);
    return entry ? FolderPath + entry->FileName() : std::string();
}

QString TForm1::StatusPanelText(int panel) const {
    return FStatusPanels[panel]->text();
}

void TForm1::SetStatusPanelText(int panel, const QString& text) {
    FStatusPanels[panel]->setText(text);
}

void TForm1::Bildereinlesen() {
    TWaitCursor waiting;
    ListBox1->clear();
    // What an interrupted save left behind is settled when its folder is read.
    const auto rescued = FinishInterruptedSaves(FolderPath);
    if (!rescued.empty())
        CenteredMessageDlg(QString::fromStdString(RescuedSavesMessage(rescued)),
                           TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
    OfferRenameRecovery();
    for (auto& picture : ScanPictureFolder(FolderPath)) {
        CurrentZusatz = picture.Zusatz.get();
        ListBox1->addItem(new TPictureItem(std::move(picture.Name), std::move(picture.Zusatz)));
    }
    CurrentZusatz = nullptr;
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
        ListBox1->scrollToTop();
        ShownIndex = -1;
        ListBox1MouseDown(Qt::LeftButton, Qt::NoModifier, 0, 0);
    } else {
        ClearPreview();
    }
}

void TForm1::ClearPreview() {
    FPreview = {};
    FPreviewFile.clear();
    Image1->SetPicture(QImage());
}

QSize TForm1::PreviewArea() const {
    return Image1->size() * Image1->devicePixelRatioF();
}

void TForm1::LoadPreview(const std::string& fileName, int turnCode) {
    FPreview = DecodePreview(fileName, turnCode, PreviewArea());
    FPreviewFile = fileName;
    FPreviewTurnCode = turnCode;
    Image1->SetPicture(FPreview.Image);
}

void TForm1::ShowPicture(int index) {
    const TPictureItem* entry = Entry(index);
    if (!entry) return;
    SetStatusPanelText(0, entry->text());
    SetStatusPanelText(1, QString::fromUtf8(Texts::SCaptureTimePrefix) +
                              CaptureTimeText(entry->Zusatz()->CaptureTime));
    try {
        LoadPreview(FullName(index), entry->Zusatz()->TurnCode);
    } catch (const std::exception&) {
        FPreview = {BrokenPicture(), false};
        FPreviewFile.clear();
        Image1->SetPicture(FPreview.Image);
    }
}

int TForm1::CenteredMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                               int) {
    TCenteredMessageBox box(this);
    switch (dlgType) {
    case TMsgDlgType::mtWarning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QString::fromUtf8(Texts::SMsgDlgWarning));
        break;
    case TMsgDlgType::mtError:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QString::fromUtf8(Texts::SMsgDlgError));
        break;
    case TMsgDlgType::mtInformation:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QString::fromUtf8(Texts::SMsgDlgInformation));
        break;
    case TMsgDlgType::mtConfirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QString::fromUtf8(Texts::SMsgDlgConfirm));
        break;
    }
    box.setText(QString(msg).replace(QStringLiteral("\n\r"), QStringLiteral("\n")));
    const struct {
        TMsgDlgBtn Button;
        const char* Caption;
        QMessageBox::ButtonRole Role;
        int Result;
    } choices[] = {
        {TMsgDlgBtn::mbYes, Texts::SMsgDlgYes, QMessageBox::YesRole, mrYes},
        {TMsgDlgBtn::mbNo, Texts::SMsgDlgNo, QMessageBox::NoRole, mrNo},
        {TMsgDlgBtn::mbOK, Texts::SMsgDlgOK, QMessageBox::AcceptRole, mrOk},
        {TMsgDlgBtn::mbCancel, Texts::SMsgDlgCancel, QMessageBox::RejectRole, mrCancel},
    };
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const auto& choice : choices)
        if (buttons.testFlag(choice.Button))
            results.emplace_back(box.addButton(QString::fromUtf8(choice.Caption), choice.Role),
                                 choice.Result);
    box.exec();
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button) return result;
    return mrCancel;
}

int TForm1::ItemAtPos(QPoint point) const {
    if (!ListBox1->viewport()->rect().contains(point)) return -1;
    const QModelIndex index = ListBox1->indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void TForm1::OpenPopupMenu(QPoint screenPoint) {
    FPopupPoint = screenPoint;
    PopupMenu1->popup(screenPoint);
}

void TForm1::ListBox1Click() {
    ShowPicture(ListBox1->currentRow());
    // The entry shown by the keyboard is the one a click need not show again.
    ShownIndex = ListBox1->currentRow();
}

void TForm1::ListBox1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    const int selected = ItemAtPos(QPoint(x, y));
    ListBox1->setCurrentRow(selected);
    if (selected < 0) {
        ListBox1->clearSelection();
        return;
    }
    if (button == Qt::RightButton) {
        ShowPicture(selected);
        OpenPopupMenu(ListBox1->viewport()->mapToGlobal(QPoint(x + PopupOffsetX, y)));
        return;
    }
    // A press starts the drag of the pressed entry, also when it is already shown.
    DragIndex = selected;
    if (selected == ShownIndex) return;
    ShownIndex = selected;
    ShowPicture(ShownIndex);
}

void TForm1::ListBox1DragOver(int x, int y, bool& accept) {
    if (DragIndex == -1) DragIndex = ItemAtPos(QPoint(x, y));
    accept = true;
}

void TForm1::ListBox1DragDrop(int x, int y) {
    const int target = ItemAtPos(QPoint(x, y));
    if (target != -1 && target != DragIndex && DragIndex >= 0 && DragIndex < ListBox1->count()) {
        OrderChanged = true;
        QListWidgetItem* moved = ListBox1->takeItem(DragIndex);
        ListBox1->insertItem(target, moved);
        ListBox1->setCurrentRow(target);
    }
    DragIndex = -1;
    ShownIndex = -1;
}

void TForm1::ListBox1KeyDown(int key, Qt::KeyboardModifiers) {
    // The commands act on the selected entry; without one the keys do nothing.
    if (ListBox1->currentRow() < 0) return;
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        Lschen1Click();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
        Aufnahmezeit1Click();
        break;
    default:
        break;
    }
}

void TForm1::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (ListBox1->currentRow() >= 0 && button == Qt::RightButton)
        OpenPopupMenu(Image1->mapToGlobal(QPoint(x + PopupOffsetX, y)));
}

void TForm1::ShowErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(Texts::SApplicationTitle),
                    message.isEmpty() ? QString::fromUtf8(Texts::SUnknownError) : message,
                    QMessageBox::NoButton, this);
    box.addButton(QString::fromUtf8(Texts::SMsgDlgOK), QMessageBox::AcceptRole);
    box.exec();
}

bool TForm1::ListBox1ViewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        ListBox1->setFocus(Qt::MouseFocusReason);
        FPressPoint = point;
        FPressOnEntry = mouse->button() == Qt::LeftButton && ItemAtPos(point) >= 0;
        RunGuarded(
            [&] { ListBox1MouseDown(mouse->button(), mouse->modifiers(), point.x(), point.y()); });
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (FPressOnEntry && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - FPressPoint).manhattanLength() >=
                QApplication::startDragDistance()) {
            FPressOnEntry = false;
            auto* drag = new QDrag(ListBox1);
            auto* data = new QMimeData;
            data->setData(QString::fromLatin1(ListEntryMimeType), QByteArray());
            drag->setMimeData(data);
            drag->exec(Qt::MoveAction);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        FPressOnEntry = false;
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags from other programs are not list entries.
        if (!drag->source()) {
            drag->ignore();
            return true;
        }
        bool accept = true;
        const QPoint point = drag->position().toPoint();
        RunGuarded([&] { ListBox1DragOver(point.x(), point.y(), accept); });
        if (accept)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QPoint point = drop->position().toPoint();
        RunGuarded([&] { ListBox1DragDrop(point.x(), point.y()); });
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport()) return ListBox1ViewportEvent(event);
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        RunGuarded([&] { ListBox1KeyDown(key->key(), key->modifiers()); });
        const int before = ListBox1->currentRow();
        static_cast<QObject*>(ListBox1)->event(event);
        if (ListBox1->currentRow() != before && ListBox1->currentRow() >= 0)
            RunGuarded([&] { ListBox1Click(); });
        return true;
    }
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        RunGuarded(
            [&] { Image1MouseDown(mouse->button(), mouse->modifiers(), point.x(), point.y()); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RunGuarded([&] { FormResize(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->ignore();
    RunGuarded([&] {
        bool canClose = true;
        FormCloseQuery(canClose);
        if (!canClose) return;
        FormClose();
        event->accept();
    });
}

} // namespace Quillet
