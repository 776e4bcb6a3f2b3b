// The static Qt image plugin that lets QImageReader and QImageWriter read and write PCX
// files through TPCXImage.

#include "PCXPlugin.h"

#include "PCXConsts.h"
#include "PCXImage.h"

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QLoggingCategory>
#include <QtPlugin>

namespace {

using namespace Quillet;
using namespace Quillet::Formats;

Q_LOGGING_CATEGORY(lcPCX, "quillet.pcx")

// The first bytes of a PCX file of any version, run-length coded or not.
bool LooksLikePCX(const QByteArray& head) {
    // A peek may return fewer bytes than asked for, and the checks below index up to byte 3.
    if (head.size() < 4) return false;
    const auto version = static_cast<uint8_t>(head[1]);
    const auto encoding = static_cast<uint8_t>(head[2]);
    const auto bitsPerPixel = static_cast<uint8_t>(head[3]);
    // This is wider than the loader, which takes version 5 only: an older file is claimed here and
    // then refused by read with a logged message.
    return static_cast<uint8_t>(head[0]) == PCXManufacturer && version <= PCXVersion &&
           version != 1 && encoding <= 1 &&
           (bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4 || bitsPerPixel == 8);
}

// Reads the header at the device's position without consuming it.
bool PeekHeader(QIODevice* device, TPCXFile& file) {
    // Peeking leaves the position alone, so option and the limit check can look at the header and
    // read still gets the file from its start.
    const QByteArray head = device->peek(PCXHeaderSize);
    try {
        TMemoryStream stream(std::vector<uint8_t>(head.begin(), head.end()));
        file.ReadHeader(stream);
        return true;
    } catch (const Quillet::Exception&) {
        return false;
    }
}

// QImageReader's allocation limit, which a plugin has to honour itself.
bool WithinAllocationLimit(const TPCXFile& file) {
    const int limitMegabytes = QImageReader::allocationLimit();
    // A limit of 0 means that none is set.
    if (limitMegabytes <= 0) return true;
    const QSize size = TPCXImage::BitmapSize(file);
    const int64_t bitsPerPixel =
        QImage::toPixelFormat(TPCXImage::BitmapFormat(file)).bitsPerPixel();
    // QImage rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, 8 words, 32 bytes. The
    // 64-bit bitsPerPixel keeps the products from overflowing an int.
    const int64_t bytesPerLine = (size.width() * bitsPerPixel + 31) / 32 * 4;
    return bytesPerLine * size.height() <= int64_t(limitMegabytes) * 1024 * 1024;
}

class TPCXImageHandler : public QImageIOHandler {
public:
    bool canRead() const override {
        if (!LooksLikePCX(device()->peek(4))) return false;
        setFormat(SPCXFormatKey);
        return true;
    }

    bool read(QImage* image) override {
        TPCXFile header;
        // A header that cannot be read is let through on purpose: LoadFromStream then fails on it
        // and its message names the cause in the log. A picture over the limit is refused before
        // any byte is consumed.
        if (PeekHeader(device(), header) && !WithinAllocationLimit(header)) {
            qCWarning(lcPCX, "%s", SPCXImageTooLarge);
            return false;
        }
        // Takes all that is left in the device, so a later canRead finds nothing to peek and
        // returns false.
        const QByteArray bytes = device()->readAll();
        try {
            TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            TPCXImage picture;
            picture.LoadFromStream(stream);
            *image = picture.Bitmap();
            return !image->isNull();
        } catch (const Quillet::Exception& e) {
            qCWarning(lcPCX, "%s", e.what());
            return false;
        }
    }

    // Encodes into memory first, so a picture that cannot be encoded, such as a null image, writes
    // nothing to the device. Exceptions are turned into false here, as Qt's callers expect a
    // result and not a throw. A short write counts as failure too.
    bool write(const QImage& image) override {
        try {
            TPCXImage picture;
            picture.Assign(image);
            TMemoryStream bytes;
            picture.SaveToStream(bytes);
            return device()->write(reinterpret_cast<const char*>(bytes.Memory()), bytes.Size()) ==
                   bytes.Size();
        } catch (const Quillet::Exception& e) {
            qCWarning(lcPCX, "%s", e.what());
            return false;
        }
    }

    bool supportsOption(ImageOption option) const override {
        return option == Size || option == ImageFormat;
    }

    // Answers from the header alone, without decoding. BitmapSize and BitmapFormat are also what
    // the decoders use, so the answers agree with the bitmap that read delivers.
    QVariant option(ImageOption option) const override {
        TPCXFile header;
        if (!supportsOption(option) || !PeekHeader(device(), header)) return {};
        if (option == Size) return TPCXImage::BitmapSize(header);
        return TPCXImage::BitmapFormat(header);
    }
};

bool IsPCXFormat(const QByteArray& format) {
    return format.compare(SPCXFormatKey, Qt::CaseInsensitive) == 0;
}

} // namespace

class TPCXImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "PCXPlugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        // A format given by name is answered without looking at the device, which may be null.
        // Without a name only the content counts, and it can only prove reading.
        if (IsPCXFormat(format)) return CanRead | CanWrite;
        if (!format.isEmpty() || !device || !device->isOpen()) return {};
        if (device->isReadable() && LooksLikePCX(device->peek(4))) return CanRead;
        return {};
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        // The caller owns the handler, as Qt's plugin interface requires.
        auto* handler = new TPCXImageHandler;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray(SPCXFormatKey) : format.toLower());
        return handler;
    }
};

// Made by moc for the static plugin; what Q_IMPORT_PLUGIN would register.
extern const QStaticPlugin qt_static_plugin_TPCXImagePlugin();

// The initialiser of a local static runs once, even when threads call this together, so the plugin
// is not registered twice.
void QuilletRegisterImageFormats() {
    // Linking a static plugin is not enough: Qt learns of it only through this call.
    static const bool registered = [] {
        qRegisterStaticPluginFunction(qt_static_plugin_TPCXImagePlugin());
        return true;
    }();
    (void)registered;
}

const char* QuilletImageFormatDescription(const QByteArray& format) {
    return IsPCXFormat(format) ? SPCXDescription : nullptr;
}

#include "PCXPlugin.moc"
