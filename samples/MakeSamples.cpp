// make-samples: draws the demo pictures that a new user sees in Quillet's first window.

#include "exif/Exif.h"
#include "formats/PCXPlugin.h"
#include "platform/DateTime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <cstdio>

namespace {

struct TSample {
    const char* FileName;
    const char* Format;
    int Width, Height;
    QColor Sky, Ground;
    const char* Caption;
    const char* Taken; // local time: the capture time of a JPEG, the file's modification time
    int Orientation;   // the EXIF orientation of a JPEG; its pixels are stored turned to match
};

const TSample Samples[] = {
    {"Strand.jpg", "jpeg", 640, 427, QColor(80, 160, 230), QColor(230, 205, 140), "Strand",
     "2024-07-14T10:21:36", 1},
    {"Bergsee.jpg", "jpeg", 640, 427, QColor(110, 150, 210), QColor(60, 120, 80), "Bergsee",
     "2024-07-16T16:05:12", 3},
    {"Hafen.jpg", "jpeg", 427, 640, QColor(250, 170, 110), QColor(40, 80, 130), "Hafen",
     "2024-07-15T19:48:00", 6},
    {"Leuchtturm.jpg", "jpeg", 427, 640, QColor(60, 90, 160), QColor(90, 110, 90), "Leuchtturm",
     "2024-07-13T08:02:44", 8},
    {"Karte.png", "png", 480, 360, QColor(235, 235, 220), QColor(150, 190, 120), "Karte",
     "2024-07-12T21:30:00", 0},
    {"Ballon.gif", "gif", 360, 360, QColor(140, 200, 250), QColor(120, 170, 90), "Ballon",
     "2024-07-17T07:15:20", 0},
    {"Segelboot.bmp", "bmp", 400, 300, QColor(170, 210, 240), QColor(30, 90, 150), "Segelboot",
     "2024-07-18T14:40:10", 0},
    {"Muschel.pcx", "pcx", 400, 300, QColor(200, 180, 220), QColor(240, 220, 190), "Muschel",
     "2024-07-19T11:11:50", 0},
};

QImage Draw(const TSample& sample) {
    QImage image(sample.Width, sample.Height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = sample.Width, h = sample.Height, horizon = h * 3 / 5;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, sample.Sky.darker(130));
    sky.setColorAt(1, sample.Sky.lighter(140));
    painter.fillRect(0, 0, w, horizon, sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 220, 90));
    painter.drawEllipse(QPoint(w * 3 / 4, h / 5), h / 10, h / 10);
    QPainterPath hills;
    hills.moveTo(0, horizon);
    hills.cubicTo(w / 4.0, horizon - h / 6.0, w / 2.0, horizon + h / 12.0, w, horizon - h / 10.0);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    hills.closeSubpath();
    painter.setBrush(sample.Ground);
    painter.drawPath(hills);
    // The caption stands at the top, so a picture shown turned is seen at once.
    QFont font = painter.font();
    font.setPixelSize(h / 9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, h / 20, w, h / 6), Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromUtf8(sample.Caption));
    return image;
}

// The pixels as a camera held that way stores them: the viewer turns them upright again by
// the orientation (3: half a turn, 6: a quarter turn clockwise, 8: counter-clockwise).
QImage StoredTurned(const QImage& upright, int orientation) {
    const int degrees = orientation == 3 ? 180 : orientation == 6 ? -90 : orientation == 8 ? 90 : 0;
    return degrees == 0 ? upright : upright.transformed(QTransform().rotate(degrees));
}

// Capture time and orientation, written by our own EXIF engine.
void WriteExif(const TSample& sample, const QString& fileName, const QDateTime& taken) {
    using namespace Vexa::Exif;
    const QDate date = taken.date();
    const QTime time = taken.time();
    const Quillet::TDateTime captured = Quillet::EncodeDateTime(
        date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), 0);
    TExifData exifData;
    const std::string name = fileName.toStdString();
    exifData.LoadFromJPEG(name);
    exifData.SetCameraMake("Quillet");
    exifData.SetDateTimeOriginal(captured);
    exifData.SetDateTime(captured);
    exifData.SetOrientation(static_cast<TTiffOrientation>(sample.Orientation));
    exifData.SaveToJPEG(name);
}

// Qt reads GIF but does not write it. This writer keeps the LZW codes at 9 bits: every
// pixel is a literal code, and a clear code comes before the table would need 10 bits.
bool WriteGif(const QImage& picture, const QString& fileName) {
    const QImage image = picture.convertToFormat(QImage::Format_Indexed8);
    QByteArray gif("GIF89a");
    auto put16 = [&gif](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char(value >> 8));
    };
    put16(image.width());
    put16(image.height());
    gif.append(char(0xF7)); // a global table of 256 colours
    gif.append(2, '\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb colour = i < image.colorCount() ? image.color(i) : 0;
        gif.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    }
    gif.append(char(0x2C));
    put16(0);
    put16(0);
    put16(image.width());
    put16(image.height());
    gif.append('\0');
    gif.append(char(8)); // the minimum code size: 8-bit pixels

    constexpr int ClearCode = 256, EndCode = 257, CodeBits = 9, CodesPerClear = 250;
    QByteArray codes;
    quint32 bitBuffer = 0;
    int bitCount = 0;
    auto putCode = [&](int code) {
        bitBuffer |= quint32(code) << bitCount;
        for (bitCount += CodeBits; bitCount >= 8; bitCount -= 8, bitBuffer >>= 8)
            codes.append(char(bitBuffer & 0xFF));
    };
    int sinceClear = CodesPerClear;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (sinceClear == CodesPerClear) {
                putCode(ClearCode);
                sinceClear = 0;
            }
            putCode(image.constScanLine(y)[x]);
            ++sinceClear;
        }
    }
    putCode(EndCode);
    if (bitCount > 0) codes.append(char(bitBuffer & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append('\0').append(char(0x3B));

    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size();
}

bool Write(const TSample& sample, const QString& folder) {
    const QString fileName = folder + QLatin1Char('/') + QString::fromUtf8(sample.FileName);
    if (qstrcmp(sample.Format, "gif") == 0) {
        if (!WriteGif(Draw(sample), fileName)) {
            std::fprintf(stderr, "make-samples: %s: cannot write\n", qPrintable(fileName));
            return false;
        }
    } else {
        QImageWriter writer(fileName, sample.Format);
        writer.setQuality(85);
        if (!writer.write(StoredTurned(Draw(sample), sample.Orientation))) {
            std::fprintf(stderr, "make-samples: %s: %s\n", qPrintable(fileName),
                         qPrintable(writer.errorString()));
            return false;
        }
    }
    const QDateTime taken = QDateTime::fromString(QString::fromLatin1(sample.Taken), Qt::ISODate);
    if (sample.Orientation != 0) {
        try {
            WriteExif(sample, fileName, taken);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make-samples: %s: %s\n", qPrintable(fileName), e.what());
            return false;
        }
    }
    QFile file(fileName);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(taken, QFileDevice::FileModificationTime);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: make-samples FOLDER\n");
        return 2;
    }
    // Drawing text needs a GUI application but no display.
    int guiArgc = 3;
    char name[] = "make-samples", option[] = "-platform", platform[] = "offscreen";
    char* guiArgv[] = {name, option, platform, nullptr};
    QGuiApplication application(guiArgc, guiArgv);
    QuilletRegisterImageFormats();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make-samples: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto& sample : Samples)
        if (!Write(sample, folder)) return 1;
    return 0;
}
