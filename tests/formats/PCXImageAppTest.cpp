// TPCXImage with a GUI application: the clipboard, pixmaps and drawing.

#include "PCXFixtures.h"
#include "formats/PCXImage.h"

#include <gmock/gmock.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include <memory>

using namespace Quillet;
using namespace Quillet::Formats;
using QuilletTest::PixelDifference;

namespace {

// Keeps one QGuiApplication alive from before the first test until after the last, because QPixmap
// and the clipboard need one to exist.
class TGuiEnvironment : public testing::Environment {
public:
    void SetUp() override { FApp = std::make_unique<QGuiApplication>(FArgc, FArgv); }
    void TearDown() override { FApp.reset(); }

private:
    // QGuiApplication takes argc by reference and goes on using argv, so both must outlive it. As
    // members declared ahead of FApp they are destroyed after it.
    int FArgc = 1;
    char FName[16] = "formats-test";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QGuiApplication> FApp;
};

// This initialiser runs before the tests start, so the environment is registered in time.
// GoogleTest takes ownership of the object and deletes it.
const auto* const GuiEnvironment = testing::AddGlobalTestEnvironment(new TGuiEnvironment);

// Two pixels: blue and a light grey.
QImage TwoPixels() {
    QImage image(2, 1, QImage::Format_RGB888);
    image.setPixel(0, 0, qRgb(0, 0, 255));
    image.setPixel(1, 0, qRgb(200, 200, 200));
    return image;
}

} // namespace

TEST(PCXImageClipboard, SavesPCXBytesBesideAPlainImageAndLoadsThem) {
    TPCXImage source;
    source.Assign(TwoPixels());
    QMimeData data;
    source.SaveToClipboardFormat(data);
    ASSERT_TRUE(data.hasFormat("image/x-pcx"));
    EXPECT_TRUE(data.hasImage());
    const QByteArray bytes = data.data("image/x-pcx");
    // Red and green hold 00 C8 each, blue holds FF C8. A byte from C0 up needs the count byte C1
    // in front, so the planes take 3, 3 and 4 bytes.
    ASSERT_EQ(bytes.size(), 128 + 10); // 00 C1C8, 00 C1C8, C1FF C1C8
    EXPECT_EQ(uint8_t(bytes[65]), 3);  // true colour

    TPCXImage target;
    target.LoadFromClipboardFormat(data);
    EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(PixelDifference(target.Bitmap(), TwoPixels()), "");
}

TEST(PCXImageClipboard, TakesAPlainImageOrFailsWithoutOne) {
    QMimeData plain;
    plain.setImageData(TwoPixels());
    TPCXImage image;
    image.LoadFromClipboardFormat(plain);
    EXPECT_EQ(PixelDifference(image.Bitmap(), TwoPixels()), "");

    QMimeData text;
    text.setText("kein Bild");
    EXPECT_THAT([&] { image.LoadFromClipboardFormat(text); },
                testing::ThrowsMessage<EPCXError>(testing::StrEq("Loading from clipboard failed")));

    QMimeData untouched;
    TPCXImage empty;
    // Saving an image without a picture adds no format and does not throw, whereas loading from
    // data without an image does.
    empty.SaveToClipboardFormat(untouched);
    EXPECT_TRUE(untouched.formats().isEmpty());
}

// The caller owns the clipboard: what it puts there and takes back keeps the PCX bytes.
TEST(PCXImageClipboard, RoundTripsThroughTheSystemClipboard) {
    TPCXImage source;
    source.Assign(TwoPixels());
    auto* data = new QMimeData;
    source.SaveToClipboardFormat(*data);
    // The clipboard takes ownership here, which is why the data is on the heap and is not deleted
    // by the test.
    QGuiApplication::clipboard()->setMimeData(data);
    const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pasted->hasFormat("image/x-pcx"));
    TPCXImage target;
    target.LoadFromClipboardFormat(*pasted);
    EXPECT_EQ(PixelDifference(target.Bitmap(), TwoPixels()), "");
}

TEST(PCXImageGraphic, AssignsPixmapsAndDrawsStretched) {
    TPCXImage image;
    image.Assign(QPixmap::fromImage(TwoPixels()));
    EXPECT_EQ(PixelDifference(image.Bitmap(), TwoPixels()), "");

    // The type already held by the variant selects what AssignTo delivers, so a null pixmap is
    // enough to ask for a pixmap.
    QVariant pixmap = QPixmap();
    image.AssignTo(pixmap);
    EXPECT_EQ(PixelDifference(pixmap.value<QPixmap>().toImage(), TwoPixels()), "");

    // The canvas is twice as wide and high as the 2 x 1 picture, so each source pixel must fill a
    // 2 x 2 block without blending.
    QImage canvas(4, 2, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    image.Draw(painter, QRect(0, 0, 4, 2));
    painter.end();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.pixel(x, y), x < 2 ? qRgb(0, 0, 255) : qRgb(200, 200, 200))
                << x << "," << y;
}
