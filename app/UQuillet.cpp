#include "UQuillet.h"

#include "Texts.h"
#include "UMyShellTree.h"
#include "UPictureList.h"
#include "core/CaptureTimeText.h"
#include "core/Companions.h"
#include "platform/FileOps.h"
#include "platform/TextConv.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace Quillet {

TForm1* Form1 = nullptr;

namespace {

// Positions and sizes of the window's controls at 96 dots per inch.
constexpr QRect Image1Bounds{490, 158, 567, 351};
constexpr QRect PictureListBounds{266, 36, 218, 465};
constexpr QRect RenameAllButtonBounds{568, 63, 137, 33};
constexpr QRect Edit1Bounds{8, 6, 537, 26};
constexpr QRect QuitButtonBounds{744, 62, 137, 33};
constexpr QRect LabeledEdit1Bounds{568, 30, 137, 26};
constexpr QRect LabeledEdit1LabelBounds{568, 9, 130, 18};
constexpr QRect ExtensionCaseButtonBounds{744, 22, 137, 33};
constexpr QRect SortByNameButtonBounds{568, 102, 137, 33};
constexpr QRect SortByTimeButtonBounds{744, 102, 137, 33};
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
// Gaps of the command area at the start geometry, kept when controls grow with the font.
constexpr int SplitterWidth = Image1Bounds.left() - PictureListBounds.right() - 1;
constexpr int CommandColumnOffset = RenameAllButtonBounds.left() - Image1Bounds.left();
constexpr int CommandColumnGap = QuitButtonBounds.left() - RenameAllButtonBounds.right() - 1;
constexpr int Edit1RightGap = LabeledEdit1Bounds.left() - Edit1Bounds.right() - 1;
constexpr int LabelToEditGap = LabeledEdit1Bounds.top() - LabeledEdit1LabelBounds.bottom() - 1;
constexpr int EditToButtonGap = RenameAllButtonBounds.top() - LabeledEdit1Bounds.bottom() - 1;
constexpr int RightButtonGap = QuitButtonBounds.top() - ExtensionCaseButtonBounds.bottom() - 1;
constexpr int LeftButtonGap = SortByNameButtonBounds.top() - RenameAllButtonBounds.bottom() - 1;
constexpr int ButtonsToPreviewGap = Image1Bounds.top() - SortByNameButtonBounds.bottom() - 1;
// The smallest list and preview that the window keeps when it is made small.
constexpr QSize MinListSize{120, 120};
constexpr QSize MinPreviewSize{160, 120};
// A folder read within this time is listed before the window handles another event, which
// is the common case; a longer read keeps the window alive meanwhile.
constexpr int ScanQuietWaitMs = 200;
// A folder that takes longer to read shows the wait cursor and its progress.
constexpr int ScanFeedbackDelayMs = 500;
constexpr int ScanProgressIntervalMs = 100;
// The new names follow the typed pattern after this pause, not after each key.
constexpr int NewNamesDelayMs = 150;
// Room for the window manager's title bar and borders, which are known only once the
// window is shown, when the first size must fit the screen.
constexpr QSize WindowFrameAllowance{16, 48};
// Room for the icon and buttons of a title bar beside the title of a message box.
constexpr int TitleBarButtonsWidth = 160;
// The popup menu opens this far right of the mouse.
constexpr int PopupOffsetX = 15;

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

// The edge the user drags to share the width between the list and the preview.
class TSplitterHandle : public QWidget {
public:
    TSplitterHandle(QWidget* parent, std::function<void(int x)> moved)
        : QWidget(parent), FMoved(std::move(moved)) {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { FGrab = event->position().toPoint().x(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton)
            FMoved(mapToParent(event->position().toPoint()).x() - FGrab);
    }

private:
    std::function<void(int x)> FMoved;
    int FGrab = 0;
};

} // namespace

int TPictureListView::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TPictureListView::SetCurrentRow(int row) {
    const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
    if (!index.isValid()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QRect TPictureListView::EntryRect(int row) const {
    return model() ? visualRect(model()->index(row, 0)) : QRect();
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

TForm1::TForm1(const QString& settingsFile, const QString& startPath)
    : Pictures(new TPictureListModel(this)), FolderLoader(new TFolderLoader(this)),
      PreviewLoader(new TPreviewLoader(this)) {
    FScanFeedback = new QTimer(this);
    connect(FScanFeedback, &QTimer::timeout, this, [this] { ShowScanProgress(); });
    FNewNamesDelay = new QTimer(this);
    FNewNamesDelay->setSingleShot(true);
    FNewNamesDelay->setInterval(NewNamesDelayMs);
    connect(FNewNamesDelay, &QTimer::timeout, this,
            [this] { RunGuarded([this] { UpdateNewNames(); }); });
    CreateControls();
    ConnectEvents();
    const QFileInfo start(startPath);
    const bool startsAtPicture = !startPath.isEmpty() && !start.isDir();
    RunGuarded(
        [&] { FormCreate(settingsFile, startsAtPicture ? start.absolutePath() : startPath); });
    if (startsAtPicture)
        RunGuarded([&] { SelectAfterScan(QFile::encodeName(start.fileName()).toStdString()); });
}

TForm1::~TForm1() {
    // The loaders wait for their threads when they go; nothing they report is shown now.
    FolderLoader->Cancel();
    PreviewLoader->Drop();
    disconnect(FolderLoader, nullptr, this, nullptr);
    disconnect(PreviewLoader, nullptr, this, nullptr);
    if (Form1 == this) Form1 = nullptr;
}

QString TForm1::DefaultSettingsFile() {
    return TMyShellTree::DefaultSettingsFile();
}

void TForm1::CreateControls() {
    setWindowTitle(QString::fromUtf8(Texts::SApplicationTitle));

    PictureList = new TPictureListView(this);
    PictureList->setModel(Pictures);
    PictureList->setGeometry(PictureListBounds);
    PictureList->setToolTip(QString::fromUtf8(Texts::SPictureListHint));
    PictureList->setSelectionMode(QAbstractItemView::SingleSelection);
    PictureList->setItemDelegate(new TPictureListDelegate(PictureList, ListItemHeight));
    PictureList->setUniformItemSizes(true);
    PictureList->viewport()->setCursor(Qt::PointingHandCursor);
    PictureList->viewport()->setAcceptDrops(true);

    RenameAllButton =
        MakeButton(this, RenameAllButtonBounds, Texts::SRenameAllCaption, Texts::SRenameAllHint);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(Edit1Bounds);
    Edit1->setToolTip(QString::fromUtf8(Texts::SEdit1Hint));

    QuitButton = MakeButton(this, QuitButtonBounds, Texts::SQuitCaption, Texts::SQuitHint);

    LabeledEdit1 = new QLineEdit(QString::fromUtf8(Texts::SLabeledEdit1Text), this);
    LabeledEdit1->setGeometry(LabeledEdit1Bounds);
    LabeledEdit1->setToolTip(QString::fromUtf8(Texts::SLabeledEdit1Hint));
    LabeledEdit1Label = new QLabel(QString::fromUtf8(Texts::SLabeledEdit1Label), this);
    LabeledEdit1Label->setGeometry(LabeledEdit1LabelBounds);
    LabeledEdit1Label->setBuddy(LabeledEdit1);

    Image1 = new TImageView(this);
    Image1->setGeometry(Image1Bounds);
    Image1->setToolTip(QString::fromUtf8(Texts::SImage1Hint));

    ExtensionCaseButton = MakeButton(this, ExtensionCaseButtonBounds, Texts::SExtensionCaseCaption,
                                     Texts::SExtensionCaseHintLower);
    ExtensionCaseButton->setProperty("Tag", 0);

    PopupMenu1 = new QMenu(this);
    DeleteAction = MakeMenuItem(PopupMenu1, Texts::SDeleteAction);
    Umbenennen1 = MakeMenuItem(PopupMenu1, Texts::SUmbenennen1);
    UmbenennungRueckgaengig1 = MakeMenuItem(PopupMenu1, Texts::SUmbenennungRueckgaengig1);
    UmbenennungRueckgaengig1->setShortcut(QKeySequence::Undo);
    Aufnahmezeit1 = MakeMenuItem(PopupMenu1, Texts::SAufnahmezeit1);
    AufnahmezeitVerschieben1 = MakeMenuItem(PopupMenu1, Texts::SAufnahmezeitVerschieben1);
    Kommentar1 = MakeMenuItem(PopupMenu1, Texts::SKommentar1);
    Kopieren1 = MakeMenuItem(PopupMenu1, Texts::SKopieren1);
    Kopieren1->setShortcut(QKeySequence::Copy);
    Eigenschaften1 = MakeMenuItem(PopupMenu1, Texts::SEigenschaften1);
    TurnAction = MakeMenuItem(PopupMenu1, Texts::STurnAction);
    Datumspruefung1 = MakeMenuItem(PopupMenu1, Texts::SDatumspruefung1);
    // The keys the list answers (ListBox1KeyDown), shown beside their entries as desktop menus
    // do; the platform's theme alone would hide them in a context menu.
    DeleteAction->setShortcut(Qt::Key_Delete);
    Umbenennen1->setShortcut(Qt::Key_F2);
    for (QAction* action : PopupMenu1->actions())
        action->setShortcutVisibleInContextMenu(true);

    SortByNameButton =
        MakeButton(this, SortByNameButtonBounds, Texts::SSortByNameCaption, Texts::SSortByNameHint);
    SortByTimeButton =
        MakeButton(this, SortByTimeButtonBounds, Texts::SSortByTimeCaption, Texts::SSortByTimeHint);
    CompanionsCheckBox = new QCheckBox(QString::fromUtf8(Texts::SCompanionsCheckBoxCaption), this);
    CompanionsCheckBox->setToolTip(QString::fromUtf8(Texts::SCompanionsCheckBoxHint));
    CompanionsCheckBox->setChecked(true);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setGeometry(StatusBar1Bounds);
    for (int i = 0; i < int(std::size(FStatusPanels)); ++i) {
        QLabel*& panel = FStatusPanels[i];
        panel = new QLabel(StatusBar1);
        // The capture time may say where it came from ("aus dem Namen"): its panel takes
        // the room the bar has left.
        const bool captureTime = i == 1;
        if (captureTime)
            panel->setMinimumWidth(StatusPanelWidth);
        else
            panel->setFixedWidth(StatusPanelWidth);
        StatusBar1->addWidget(panel, captureTime ? 1 : 0);
    }

    Panel1 = new QWidget(this);
    Panel1->setGeometry(Panel1Bounds);

    FListWidth = PictureListBounds.width();
    ListSplitter = new TSplitterHandle(this, [this](int x) { MoveListEdge(x); });
    ListSplitter->setGeometry(PictureListBounds.right() + 1, PictureListBounds.top(), SplitterWidth,
                              PictureListBounds.height());

    // The path field comes just before the tree, where Enter and Tab in it send the focus,
    // so that Tab reaches every control.
    setTabOrder(PictureList, RenameAllButton);
    setTabOrder(RenameAllButton, QuitButton);
    setTabOrder(QuitButton, LabeledEdit1);
    setTabOrder(LabeledEdit1, ExtensionCaseButton);
    setTabOrder(ExtensionCaseButton, SortByNameButton);
    setTabOrder(SortByNameButton, SortByTimeButton);
    setTabOrder(SortByTimeButton, CompanionsCheckBox);
    setTabOrder(CompanionsCheckBox, Edit1);
}

void TForm1::ConnectEvents() {
    auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunGuarded([&] { (this->*handler)(); }); };
    };
    // Qt tells a typed change (textEdited) just before the change itself.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { FPathTyped = true; });
    connect(Edit1, &QLineEdit::textChanged, this, guarded(&TForm1::Edit1Change));
    connect(PictureList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guarded(&TForm1::ListBox1Click));
    // A drop in any view of the list is a change of the order the user made.
    connect(Pictures, &TPictureListModel::EntriesMoved, this, [this] { OrderChanged = true; });
    connect(FolderLoader, &TFolderLoader::Finished, this, guarded(&TForm1::FolderLoaded));
    connect(FolderLoader, &TFolderLoader::Failed, this,
            [this](std::exception_ptr error) { RunGuarded([&] { FolderFailed(error); }); });
    connect(PreviewLoader, &TPreviewLoader::Loaded, this,
            [this](const TPreviewRequest& request, const TPreviewPicture& picture) {
                RunGuarded([&] { PreviewLoaded(request, picture); });
            });
    connect(PreviewLoader, &TPreviewLoader::Failed, this, [this](const TPreviewRequest& request) {
        RunGuarded([&] { PreviewFailed(request); });
    });
    auto* readAgain = new QAction(this);
    readAgain->setShortcut(Qt::Key_F5);
    connect(readAgain, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // The entry the user is at stays selected when its file is still there.
            const TPictureItem* current = Entry(PictureList->CurrentRow());
            const std::string keep = current ? current->FileName() : std::string();
            OpenFolder(FolderPath, true);
            if (!keep.empty()) SelectAfterScan(keep);
        });
    });
    addAction(readAgain);
    connect(ExtensionCaseButton, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(RenameAllButton, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
    connect(QuitButton, &QPushButton::clicked, this, guarded(&TForm1::Button3Click));
    connect(SortByNameButton, &QPushButton::clicked, this, guarded(&TForm1::Button4Click));
    connect(SortByTimeButton, &QPushButton::clicked, this, guarded(&TForm1::Button5Click));
    connect(DeleteAction, &QAction::triggered, this, guarded(&TForm1::Lschen1Click));
    connect(Umbenennen1, &QAction::triggered, this, guarded(&TForm1::Umbenennen1Click));
    connect(Aufnahmezeit1, &QAction::triggered, this, guarded(&TForm1::Aufnahmezeit1Click));
    connect(Kommentar1, &QAction::triggered, this, guarded(&TForm1::Kommentar1Click));
    connect(Kopieren1, &QAction::triggered, this, guarded(&TForm1::Kopieren1Click));
    connect(Eigenschaften1, &QAction::triggered, this, guarded(&TForm1::Eigenschaften1Click));
    connect(TurnAction, &QAction::triggered, this, guarded(&TForm1::N90drehen1Click));
    connect(UmbenennungRueckgaengig1, &QAction::triggered, this,
            guarded(&TForm1::UmbenennungRueckgaengig1Click));
    connect(AufnahmezeitVerschieben1, &QAction::triggered, this,
            guarded(&TForm1::AufnahmezeitVerschieben1Click));
    connect(Datumspruefung1, &QAction::triggered, this, guarded(&TForm1::Datumspruefung1Click));
    connect(PopupMenu1, &QMenu::aboutToShow, this,
            [this] { RunGuarded([&] { UpdateUndoEntry(); }); });
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    connect(undoKey, &QShortcut::activated, this, guarded(&TForm1::UmbenennungRueckgaengig1Click));
    connect(CompanionsCheckBox, &QCheckBox::toggled, this, [this](bool take) {
        RememberTakeCompanions(FSettingsFile, UserConfigFolder(), take);
        ScheduleNewNames();
    });
    // The new names follow the pattern, the order and the names of the list.
    connect(LabeledEdit1, &QLineEdit::textEdited, this, [this] {
        FNewNamesWanted = true;
        ScheduleNewNames();
    });
    connect(Pictures, &TPictureListModel::modelReset, this, [this] { ScheduleNewNames(); });
    connect(Pictures, &TPictureListModel::layoutChanged, this, [this] { ScheduleNewNames(); });
    connect(Pictures, &TPictureListModel::rowsMoved, this, [this] { ScheduleNewNames(); });
    connect(Pictures, &TPictureListModel::rowsRemoved, this, [this] { ScheduleNewNames(); });
    connect(Pictures, &TPictureListModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (!roles.contains(TPictureListModel::prNewName)) ScheduleNewNames();
            });
    PictureList->installEventFilter(this);
    PictureList->viewport()->installEventFilter(this);
    Image1->installEventFilter(this);
}

void TForm1::FormCreate(const QString& settingsFile, const QString& startFolder) {
    QFont formFont = QApplication::font();
    formFont.setPointSize(FormFontPoints);
    setFont(formFont);
    OrderChanged = false;
    ShownIndex = -1;
    FSettingsFile = QFile::encodeName(settingsFile).toStdString();
    {
        const QSignalBlocker keepSetting(CompanionsCheckBox);
        CompanionsCheckBox->setChecked(TakeCompanionsSetting(FSettingsFile));
    }
    // The tree selects its start folder while it is built, which fills the list.
    FolderTree = new TMyShellTree(Panel1, Edit1, settingsFile, startFolder);
    connect(FolderTree, &TMyShellTree::PathApplied, this, [this] {
        RunGuarded([this] {
            const std::string folder = QFile::encodeName(FolderTree->Path()).toStdString();
            if (!folder.empty()) OpenFolder(folder.back() == '/' ? folder : folder + '/');
        });
    });
    connect(
        FolderTree, &TMyShellTree::SelectedFolderRemoved, this,
        [this](const QString& folder) { RunGuarded([&] { ShowNearestFolderOf(folder); }); },
        Qt::QueuedConnection);
    setTabOrder(Edit1, FolderTree);
    FolderTree->setFont(QFont(formFont.family(), FolderTreeFontPoints));
    Edit1->setFont(QFont(formFont.family(), Edit1FontPoints));
    // As small as the path's, so that the box fits the gap above the preview.
    CompanionsCheckBox->setFont(QFont(formFont.family(), Edit1FontPoints));
    // The status bar keeps the desktop's own font, as status bars do.
    StatusBar1->setFont(QApplication::font());

    FolderPath = QFile::encodeName(FolderTree->Path()).toStdString();
    if (FolderPath.empty() || FolderPath.back() != '/') FolderPath += '/';
    resize(FirstSize());
    // Places the controls also before the window is first shown.
    FormResize();
    PictureList->setFocus();
}

QSize TForm1::FirstSize() const {
    const QScreen* shownOn = screen();
    if (!shownOn) return {FormWidth, FormHeight};
    return QSize(FormWidth, FormHeight)
        .boundedTo(shownOn->availableGeometry().size() - WindowFrameAllowance);
}

void TForm1::Edit1Change() {
    const bool typed = std::exchange(FPathTyped, false);
    if (FRestoringFolder) return;
    if (Edit1->text().isEmpty()) {
        // Setting the text runs this handler again, which reads the root folder.
        Edit1->setText(QStringLiteral("/"));
        return;
    }
    std::string folder = QFile::encodeName(Edit1->text()).toStdString();
    if (folder.back() != '/') folder += '/';
    if (typed)
        ListTypedFolder(folder);
    else
        OpenFolder(folder);
}

void TForm1::ListTypedFolder(const std::string& folderPath) {
    // Each keystroke may form a folder ("/h", "/ho", "/home"): the list follows, but no
    // file is touched there and no question asked until the user opens it. An order not
    // yet applied is never thrown away by a keystroke.
    if (OrderChanged || folderPath == FolderPath) return;
    FolderPath = folderPath;
    FFolderOpened = false;
    Bildereinlesen();
}

void TForm1::OpenFolder(const std::string& folderPath, bool again) {
    if (folderPath == FolderPath && FFolderOpened && !again) return;
    if (!MayDropChangedOrder()) {
        // After the click in the tree that chose the other folder has selected it.
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { ShowListedFolderInTree(); }); });
        return;
    }
    FolderPath = folderPath;
    FFolderOpened = true;
    // What an interrupted save left behind is settled when its folder is opened.
    const auto rescued = FinishInterruptedSaves(FolderPath);
    if (!rescued.empty())
        CenteredMessageDlg(QString::fromStdString(RescuedSavesMessage(rescued)),
                           TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
    OfferRenameRecovery();
    Bildereinlesen();
}

bool TForm1::MayDropChangedOrder() {
    if (!OrderChanged) return true;
    QApplication::beep();
    return CenteredMessageDlg(QString::fromUtf8(Texts::SOrderNotAppliedLines) + "\n\r" +
                                  QString::fromUtf8(Texts::SReadAgainAnyway),
                              TMsgDlgType::mtConfirmation,
                              TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
}

void TForm1::ShowNearestFolderOf(const QString& removedFolder) {
    // Its pictures went with it: there is no order left to apply.
    OrderChanged = false;
    CenteredMessageDlg(QString::fromUtf8(Texts::SFolderGone).arg(removedFolder),
                       TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
    QString folder = removedFolder;
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).path() != folder)
        folder = QFileInfo(folder).path();
    try {
        FolderTree->SetPath(folder);
    } catch (const std::exception&) {
        // Outside the tree's root: listed without a selection in the tree.
        const std::string path = QFile::encodeName(folder).toStdString();
        OpenFolder(path.back() == '/' ? path : path + '/');
    }
}

void TForm1::ShowListedFolderInTree() {
    // The tree and the path field go back to the folder whose order the user kept.
    FRestoringFolder = true;
    const QString folder = QFile::decodeName(QByteArray::fromStdString(FolderPath));
    try {
        FolderTree->SetPath(folder);
    } catch (const std::exception&) {
    }
    Edit1->setText(folder.size() > 1 && folder.endsWith('/') ? folder.chopped(1) : folder);
    FRestoringFolder = false;
}

void TForm1::MoveListEdge(int handleX) {
    FListWidth = handleX - PictureList->x();
    FormResize();
}

void TForm1::FormResize() {
    // The command area keeps its designed places; controls grow where the desktop's font
    // needs more room, and the list gives up width before the preview goes below its least.
    QSize button(RenameAllButtonBounds.size());
    for (const QPushButton* b :
         {ExtensionCaseButton, RenameAllButton, QuitButton, SortByNameButton, SortByTimeButton})
        button = button.expandedTo(b->sizeHint());
    const QSize label = LabeledEdit1LabelBounds.size().expandedTo(LabeledEdit1Label->sizeHint());
    const int editHeight =
        std::max(LabeledEdit1Bounds.height(), LabeledEdit1->fontMetrics().height() + 6);
    const int commandsWidth = CommandColumnOffset + 2 * button.width() + CommandColumnGap;
    const int rightWidth = std::max(commandsWidth, MinPreviewSize.width()) + ResizeMargin;

    // A taller caption moves up rather than pushing the rows below out of their places.
    const int editTop = std::max(LabeledEdit1Bounds.top(), label.height() + LabelToEditGap);
    const int labelTop = editTop - LabelToEditGap - label.height();
    const int button2Top = editTop + editHeight + EditToButtonGap;
    const int button3Top = ExtensionCaseButtonBounds.top() + button.height() + RightButtonGap;
    const int lastRowTop = std::max(button2Top + button.height() + LeftButtonGap,
                                    button3Top + button.height() + RightButtonGap);
    // The check box sits in the gap above the preview, which moves down only where the
    // font makes the box taller than the gap.
    const QSize checkBox = CompanionsCheckBox->sizeHint();
    const int checkBoxTop = lastRowTop + button.height() + 1;
    const int previewTop = std::max(lastRowTop + button.height() + ButtonsToPreviewGap,
                                    checkBoxTop + checkBox.height());

    const int statusHeight =
        std::max(StatusBar1Bounds.height(), FStatusPanels[0]->fontMetrics().height() + 4);
    const int listLeft = PictureListBounds.left();
    setMinimumSize(listLeft + MinListSize.width() + SplitterWidth + rightWidth,
                   std::max(previewTop + MinPreviewSize.height(),
                            PictureListBounds.top() + MinListSize.height()) +
                       ResizeMargin + statusHeight);
    FListWidth =
        std::clamp(FListWidth, MinListSize.width(),
                   std::max(MinListSize.width(), width() - listLeft - SplitterWidth - rightWidth));

    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
    const int statusTop = StatusBar1->y();
    const int listHeight = statusTop - PictureListBounds.top() - ResizeMargin;
    PictureList->setGeometry(listLeft, PictureListBounds.top(), FListWidth, listHeight);
    Panel1->resize(Panel1->width(), listHeight);
    ListSplitter->setGeometry(listLeft + FListWidth, PictureListBounds.top(), SplitterWidth,
                              listHeight);
    const int rightLeft = ListSplitter->geometry().right() + 1;
    const int column1 = rightLeft + CommandColumnOffset;
    const int column2 = column1 + button.width() + CommandColumnGap;
    Edit1->resize(column1 - Edit1RightGap - Edit1->x(), Edit1->height());
    LabeledEdit1Label->setGeometry(QRect(QPoint(column1, labelTop), label));
    LabeledEdit1->setGeometry(column1, editTop, button.width(), editHeight);
    ExtensionCaseButton->setGeometry(
        QRect(QPoint(column2, ExtensionCaseButtonBounds.top()), button));
    RenameAllButton->setGeometry(QRect(QPoint(column1, button2Top), button));
    QuitButton->setGeometry(QRect(QPoint(column2, button3Top), button));
    SortByNameButton->setGeometry(QRect(QPoint(column1, lastRowTop), button));
    SortByTimeButton->setGeometry(QRect(QPoint(column2, lastRowTop), button));
    CompanionsCheckBox->setGeometry(QRect(QPoint(column1, checkBoxTop), checkBox));
    Image1->setGeometry(rightLeft, previewTop, width() - rightLeft - ResizeMargin,
                        statusTop - previewTop - ResizeMargin);

    // A preview decoded for a smaller window. While a decode is on its way, its result
    // asks for this itself.
    if (FShownEntry && !PreviewLoader->Pending() &&
        PreviewNeedsSharperDecode(FPreview, PreviewArea()))
        RequestPreview(true);
}

void TForm1::Button3Click() {
    close();
}

void TForm1::FormCloseQuery(bool& canClose) {
    canClose = true;
    if (!OrderChanged) return;
    QApplication::beep();
    canClose = CenteredMessageDlg(QString::fromUtf8(Texts::SOrderNotAppliedLines) + "\n\r" +
                                      QString::fromUtf8(Texts::SQuitAnyway),
                                  TMsgDlgType::mtConfirmation,
                                  TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
}

void TForm1::FormClose() {
    // A folder still being read is never listed.
    FolderLoader->Cancel();
    EndScanFeedback();
    FShownEntry = nullptr;
    PreviewLoader->Drop();
    Pictures->Clear();
    delete FolderTree;
    FolderTree = nullptr;
}

TPictureItem* TForm1::Entry(int index) const {
    return Pictures->Entry(index);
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
    // Entries of the folder before are gone at once: nothing can show or act on them while
    // the new folder is read.
    FShownEntry = nullptr;
    PreviewLoader->Drop();
    ShownIndex = -1;
    Pictures->Clear();
    // A newly read folder starts in its own order.
    OrderChanged = false;
    FSelectAfterLoad.clear();
    // What the status bar said about a folder before.
    SetStatusPanelText(2, QString());
    FolderLoader->Load(FolderPath);
    if (!FolderLoader->WaitBriefly(ScanQuietWaitMs)) FScanFeedback->start(ScanProgressIntervalMs);
}

void TForm1::FolderLoaded() {
    EndScanFeedback();
    const std::string selectName = std::exchange(FSelectAfterLoad, std::string());
    std::vector<TScannedPicture> pictures = FolderLoader->TakePictures();
    // The last picture read is the working one while the list takes them.
    CurrentZusatz = pictures.empty() ? nullptr : pictures.back().Zusatz.get();
    Pictures->SetPictures(std::move(pictures));
    CurrentZusatz = nullptr;
    if (PictureList->Count() == 0) {
        ClearPreview();
        return;
    }
    if (selectName.empty() || !SelectPicture(QFile::decodeName(selectName.c_str()))) {
        PictureList->scrollToTop();
        ListBox1MouseDown(Qt::LeftButton, Qt::NoModifier, 0, 0);
    }
}

void TForm1::FolderFailed(std::exception_ptr error) {
    EndScanFeedback();
    FSelectAfterLoad.clear();
    ClearPreview();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        SetStatusPanelText(2, QString::fromStdString(GermanErrorText(e)));
    } catch (...) {
        SetStatusPanelText(2, QString::fromUtf8(Texts::SUnknownError));
    }
}

void TForm1::ShowScanProgress() {
    if (!FolderLoader->Loading() || FolderLoader->ElapsedMs() < ScanFeedbackDelayMs) return;
    if (!FWaitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    FWaitCursor = true;
    SetStatusPanelText(2,
                       QString::fromUtf8(Texts::SScanProgress).arg(FolderLoader->PicturesRead()));
}

void TForm1::EndScanFeedback() {
    FScanFeedback->stop();
    if (!std::exchange(FWaitCursor, false)) return;
    QApplication::restoreOverrideCursor();
    SetStatusPanelText(2, QString());
}

void TForm1::SelectAfterScan(const std::string& fileName) {
    if (FolderLoader->Loading())
        FSelectAfterLoad = fileName;
    else
        SelectPicture(QFile::decodeName(fileName.c_str()));
}

void TForm1::ClearPreview() {
    PreviewLoader->Drop();
    FPreview = {};
    FShownEntry = nullptr;
    ShownIndex = -1;
    Image1->SetPicture(QImage());
}

QSize TForm1::PreviewArea() const {
    return Image1->size() * Image1->devicePixelRatioF();
}

void TForm1::RequestPreview(bool sharper) {
    const bool shown =
        PreviewLoader->Load({FolderPath + FShownEntry->FileName(),
                             PreviewView(*FShownEntry->Zusatz()), PreviewArea(), sharper});
    // Another picture, or this one in another turn, is not on screen until it is decoded:
    // the preview never shows a picture other than the one the status bar names.
    if (!shown && !sharper) {
        FPreview = {};
        Image1->SetPicture(QImage());
    }
}

bool TForm1::PreviewStillWanted(const TPreviewRequest& request) {
    if (!FShownEntry) return false;
    // A renaming while the file was read may have given its name to another photo.
    if (request.FileName == FolderPath + FShownEntry->FileName()) return true;
    RequestPreview(request.Sharper);
    return false;
}

void TForm1::PreviewLoaded(const TPreviewRequest& request, const TPreviewPicture& picture) {
    if (!PreviewStillWanted(request)) return;
    FPreview = picture;
    Image1->SetPicture(FPreview.Image);
    // The window grew while the picture was decoded.
    if (request.Area != PreviewArea() && PreviewNeedsSharperDecode(FPreview, PreviewArea()))
        RequestPreview(true);
}

void TForm1::PreviewFailed(const TPreviewRequest& request) {
    // A sharper decode that fails keeps the preview on screen.
    if (!PreviewStillWanted(request) || request.Sharper) return;
    FPreview = {BrokenPicture(), false};
    Image1->SetPicture(FPreview.Image);
}

void TForm1::ShowPicture(int index) {
    const TPictureItem* entry = Entry(index);
    if (!entry) return;
    FShownEntry = entry;
    ShownIndex = index;
    SetStatusPanelText(0, entry->DisplayName());
    SetStatusPanelText(1, QString::fromUtf8(Texts::SCaptureTimePrefix) +
                              CaptureTimeWithSource(*entry->Zusatz()));
    RequestPreview(false);
}

void TForm1::ShowCurrentEntry() {
    const TPictureItem* current = Entry(PictureList->CurrentRow());
    if (!current) return;
    if (current != FShownEntry)
        ShowPicture(PictureList->CurrentRow());
    else
        ShownIndex = PictureList->CurrentRow();
}

void TForm1::ShowMovedNames() {
    if (FShownEntry && FShownEntry == Entry(ShownIndex))
        SetStatusPanelText(0, FShownEntry->DisplayName());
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
    box.setText(QString::fromStdString(MessageLines(msg.toStdString())));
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
    // The window manager cuts a title that is wider than the box (a short notice titled
    // "Informationen" showed "Informatio…n"): the box keeps room for it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(box.fontMetrics().horizontalAdvance(box.windowTitle()) +
                                          TitleBarButtonsWidth,
                                      0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button) return result;
    return mrCancel;
}

int TForm1::ItemAtPos(QPoint point) const {
    if (!PictureList->viewport()->rect().contains(point)) return -1;
    const QModelIndex index = PictureList->indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void TForm1::OpenPopupMenu(QPoint screenPoint) {
    FPopupPoint = screenPoint;
    PopupMenu1->popup(screenPoint);
}

void TForm1::OpenPopupMenuAtCurrentEntry() {
    const QModelIndex current = PictureList->currentIndex();
    if (!current.isValid()) return;
    PictureList->scrollTo(current);
    const QRect entry = PictureList->visualRect(current);
    OpenPopupMenu(PictureList->viewport()->mapToGlobal(entry.center() + QPoint(PopupOffsetX, 0)));
}

bool TForm1::SelectPicture(const QString& fileName) {
    const int row = Pictures->RowOf(QFile::encodeName(fileName).toStdString());
    if (row < 0) return false;
    PictureList->SetCurrentRow(row);
    PictureList->scrollTo(Pictures->index(row));
    ListBox1Click();
    return true;
}

void TForm1::ListBox1Click() {
    // Every change of the current entry, by mouse, key, drop, sort or deletion, shows it.
    if (!FReordering) ShowCurrentEntry();
}

void TForm1::ListBox1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    const int selected = ItemAtPos(QPoint(x, y));
    // A right click beside the entries has no picture to offer a menu for and leaves the
    // selection, the preview and the status bar as they are.
    if (selected < 0 && button == Qt::RightButton) return;
    const TPictureItem* before = Entry(PictureList->CurrentRow());
    PictureList->SetCurrentRow(selected);
    if (selected < 0) {
        PictureList->clearSelection();
        return;
    }
    if (button == Qt::RightButton) {
        // A right click always shows its picture anew.
        if (Entry(PictureList->CurrentRow()) == before) ShowPicture(selected);
        OpenPopupMenu(PictureList->viewport()->mapToGlobal(QPoint(x + PopupOffsetX, y)));
        return;
    }
    // A press starts the drag of the pressed entry, also when it is already shown.
    DragIndex = selected;
    ShowCurrentEntry();
}

void TForm1::ListBox1DragOver(int x, int y, bool& accept) {
    if (DragIndex == -1) DragIndex = ItemAtPos(QPoint(x, y));
    accept = true;
}

std::vector<int> TForm1::DraggedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : PictureList->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (std::find(rows.begin(), rows.end(), DragIndex) == rows.end()) rows = {DragIndex};
    return rows;
}

void TForm1::ListBox1DragDrop(int x, int y) {
    const int target = ItemAtPos(QPoint(x, y));
    if (target != -1 && target != DragIndex && DragIndex >= 0 && DragIndex < PictureList->Count()) {
        FReordering = true;
        if (Pictures->MoveEntries(DraggedRows(), target)) PictureList->SetCurrentRow(target);
        FReordering = false;
    }
    DragIndex = -1;
    ShownIndex = -1;
    ShowCurrentEntry();
}

bool TForm1::ListBox1KeyDown(int key, Qt::KeyboardModifiers shift) {
    // The commands act on the selected entry; without one the keys do nothing.
    if (PictureList->CurrentRow() < 0) return false;
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        Lschen1Click();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
        Aufnahmezeit1Click();
        return false;
    // The keys of a Linux desktop: the menu key and Shift+F10 open the picture menu, F2
    // gives a new name, Ctrl+C copies the file as "Kopieren" does.
    case Qt::Key_Menu:
        OpenPopupMenuAtCurrentEntry();
        return true;
    case Qt::Key_F10:
        if (shift != Qt::ShiftModifier) return false;
        OpenPopupMenuAtCurrentEntry();
        return true;
    case Qt::Key_F2:
        Umbenennen1Click();
        return true;
    default:
        if (!QKeySequence::keyBindings(QKeySequence::Copy)
                 .contains(QKeySequence(QKeyCombination(shift, Qt::Key(key)))))
            return false;
        Kopieren1Click();
        return true;
    }
}

void TForm1::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (PictureList->CurrentRow() >= 0 && button == Qt::RightButton)
        OpenPopupMenu(Image1->mapToGlobal(QPoint(x + PopupOffsetX, y)));
}

void TForm1::ShowErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(Texts::SApplicationTitle),
                    message.isEmpty() ? QString::fromUtf8(Texts::SUnknownError) : message,
                    QMessageBox::NoButton, this);
    box.addButton(QString::fromUtf8(Texts::SMsgDlgOK), QMessageBox::AcceptRole);
    box.exec();
}

bool TForm1::PictureListViewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        PictureList->setFocus(Qt::MouseFocusReason);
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
            QModelIndexList dragged;
            for (const int row : DraggedRows())
                dragged << Pictures->index(row);
            auto* drag = new QDrag(PictureList);
            drag->setMimeData(Pictures->mimeData(dragged));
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
    if (watched == PictureList->viewport()) return PictureListViewportEvent(event);
    if (watched == PictureList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        RunGuarded([&] { handled = ListBox1KeyDown(key->key(), key->modifiers()); });
        if (!handled) static_cast<QObject*>(PictureList)->event(event);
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
