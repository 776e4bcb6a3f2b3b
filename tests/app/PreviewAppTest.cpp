// The preview is decoded on its own thread: whatever the user does meanwhile, the window
// ends on the selected picture and never shows another one.

#include "AppTestSupport.h"

#include <QFutureWatcher>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Quillet;
using namespace QuilletTest;

namespace {

// Decodes as the window does, but holds every decode of one file until released, as a
// large picture on a slow disk would; notes the files decoded, in order.
class THeldDecoder {
public:
    explicit THeldDecoder(std::string heldName) : FHeldName(std::move(heldName)) {}
    std::atomic<bool> Released{false};
    // Whether a decode of the held file has begun.
    std::atomic<bool> Holding{false};

    TPreviewReader Reader() {
        return [this](const std::string& fileName, TPictureView view, QSize area) {
            const std::string name = fs::path(fileName).filename().string();
            {
                std::lock_guard lock(FMutex);
                FDecoded << QString::fromStdString(name);
            }
            if (name == FHeldName) {
                Holding = true;
                while (!Released)
                    std::this_thread::yield();
            }
            return DecodePreview(fileName, view, area);
        };
    }
    QStringList Decoded() {
        std::lock_guard lock(FMutex);
        return FDecoded;
    }

private:
    const std::string FHeldName;
    std::mutex FMutex;
    QStringList FDecoded;
};

void PressKey(TForm1& form, Qt::Key key) {
    form.PictureList->setFocus();
    QTest::keyClick(form.PictureList, key);
}

// Every decode requested so far has ended, though the window may not have taken its result.
bool DecodesEnded(const TForm1& form) {
    for (QFutureWatcherBase* base : form.findChildren<QFutureWatcherBase*>()) {
        const auto* watcher = dynamic_cast<QFutureWatcher<void>*>(base);
        if (watcher && !watcher->future().isFinished()) return false;
    }
    return true;
}

class PreviewThread : public ::testing::Test {
protected:
    // A shown blue picture, a large red one whose decode is held, green and blue ones.
    void SetUp() override {
        MakePicture("-size 40x30 xc:blue", Dir / "a blau.png");
        MakePicture("-size 3000x2000 xc:red", Dir / "b rot.png");
        MakePicture("-size 30x40 xc:lime", Dir / "c gruen.png");
        MakePicture("-size 50x20 xc:blue", Dir / "d blau.png");
        Form = OpenWindow(Dir, Dir.Path().string());
        ASSERT_EQ(EntryTexts(*Form),
                  (QStringList{"a blau.png", "b rot.png", "c gruen.png", "d blau.png"}));
        ASSERT_EQ(MainColour(PreviewColour(*Form)), 'b');
        Form->PreviewLoader->Reader = Held.Reader();
    }
    void TearDown() override {
        Held.Released = true;
        Form.reset();
    }

    TTempDir Dir;
    THeldDecoder Held{"b rot.png"};
    std::unique_ptr<TForm1> Form;
};

} // namespace

// Holding the arrow key runs through a slow picture: the preview ends on the picture the
// key stopped at, the pictures passed while another decode ran are never decoded, and
// until a slow picture comes the preview shows none rather than the one left.
TEST_F(PreviewThread, TheSelectionMovesOnWhileASlowPictureDecodes) {
    PressKey(*Form, Qt::Key_Down);
    EXPECT_EQ(Form->StatusPanelText(0), "b rot.png");
    EXPECT_TRUE(Form->Image1->Picture().isNull());
    EXPECT_EQ(MainColour(Form->Image1->grab().toImage().pixelColor(Form->Image1->rect().center())),
              '?');
    ASSERT_TRUE(QTest::qWaitFor([&] { return Held.Holding.load(); }, 20000));
    PressKey(*Form, Qt::Key_Down);
    PressKey(*Form, Qt::Key_Down);
    EXPECT_EQ(Form->StatusPanelText(0), "d blau.png");
    EXPECT_TRUE(Form->Image1->Picture().isNull());

    Held.Released = true;
    WaitForPreview(*Form);
    EXPECT_EQ(Form->PictureList->CurrentRow(), 3);
    EXPECT_EQ(Form->StatusPanelText(0), "d blau.png");
    EXPECT_EQ(Form->Image1->Picture().size(), QSize(50, 20));
    EXPECT_EQ(MainColour(PreviewColour(*Form)), 'b');
    EXPECT_EQ(Held.Decoded(), (QStringList{"b rot.png", "d blau.png"}));
}

// A result that ends before the next selection but reaches the window after it: the newer
// picture, decoded at once, stays.
TEST_F(PreviewThread, AnOlderResultArrivingLateIsDropped) {
    Form->ShowPicture(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Held.Holding.load(); }, 20000));
    Held.Released = true;
    // Not a single event handled from here: the red result waits in the queue.
    while (!DecodesEnded(*Form))
        std::this_thread::yield();
    Form->ShowPicture(2);
    WaitForPreview(*Form);
    EXPECT_EQ(Form->StatusPanelText(0), "c gruen.png");
    EXPECT_EQ(MainColour(PreviewColour(*Form)), 'g');
}

// Another folder while a decode runs: the picture of the folder before never shows there.
TEST_F(PreviewThread, AnotherFolderWhileAPictureDecodes) {
    fs::create_directory(Dir.Path() / "andere");
    MakePicture("-size 20x20 xc:lime", Dir / "andere/gruen.png");
    Form->ShowPicture(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Held.Holding.load(); }, 20000));
    Form->Edit1->setText(QString::fromStdString(Dir / "andere"));
    WaitForScan(*Form);
    Held.Released = true;
    WaitForPreview(*Form);
    EXPECT_EQ(EntryTexts(*Form), QStringList{"gruen.png"});
    EXPECT_EQ(Form->StatusPanelText(0), "gruen.png");
    EXPECT_EQ(Form->Image1->Picture().size(), QSize(20, 20));
    EXPECT_EQ(MainColour(PreviewColour(*Form)), 'g');
}

// Closing the window while a decode runs: nothing arrives in the closed window, and the
// window can go while its decode still runs.
TEST_F(PreviewThread, ClosingWhileAPictureDecodes) {
    Form->ShowPicture(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Held.Holding.load(); }, 20000));
    EXPECT_TRUE(Form->close());
    Held.Released = true;
    WaitForPreview(*Form);
    EXPECT_TRUE(Form->Image1->Picture().isNull());

    THeldDecoder held("b rot.png");
    auto second = OpenWindow(Dir, Dir.Path().string());
    second->PreviewLoader->Reader = held.Reader();
    second->ShowPicture(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding.load(); }, 20000));
    held.Released = true;
    second.reset();
}

// Numbering while the preview's file is read gives its name to the other photo: the
// preview still ends on the photo selected.
TEST_F(PreviewThread, RenamingWhileAPictureDecodes) {
    setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
    fs::create_directory(Dir.Path() / "Bilder");
    MakePicture("-size 60x40 xc:blue", Dir / "Bilder/Bild 001.jpg");
    MakePicture("-size 60x40 xc:red", Dir / "Bilder/Bild 002.jpg");
    THeldDecoder held("Bild 002.jpg");
    auto form = OpenWindow(Dir, Dir / "Bilder");
    form->PreviewLoader->Reader = held.Reader();
    form->ListBox1MouseDown(Qt::LeftButton, Qt::NoModifier, EntryPoint(*form, 1).x(),
                            EntryPoint(*form, 1).y());
    const QPoint first = EntryPoint(*form, 0);
    bool accept = false;
    form->ListBox1DragOver(first.x(), first.y(), accept);
    form->ListBox1DragDrop(first.x(), first.y());
    ASSERT_EQ(EntryTexts(*form), (QStringList{"Bild 002.jpg", "Bild 001.jpg"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding.load(); }, 20000));
    form->RenameAllButton->click();
    ASSERT_EQ(EntryTexts(*form), (QStringList{"Bild 001.jpg", "Bild 002.jpg"}));
    held.Released = true;
    WaitForPreview(*form);
    EXPECT_EQ(form->StatusPanelText(0), "Bild 001.jpg");
    EXPECT_EQ(MainColour(PreviewColour(*form)), 'r');
    unsetenv("XDG_STATE_HOME");
}
