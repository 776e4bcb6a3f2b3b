#pragma once
// Qt's picture reader and writer errors in the command line's words.

#include "CliTexts.h"

#include <QImageReader>
#include <QImageWriter>

namespace Quillet::Cli {

inline const char* PictureReaderErrorText(QImageReader::ImageReaderError error) {
    switch (error) {
    case QImageReader::FileNotFoundError:
        return Texts::SPictureFileNotFound;
    case QImageReader::DeviceError:
        return Texts::SPictureDeviceError;
    case QImageReader::UnsupportedFormatError:
        return Texts::SPictureUnsupported;
    case QImageReader::InvalidDataError:
        return Texts::SPictureInvalidData;
    default:
        return Texts::SPictureUnknownError;
    }
}

inline const char* PictureWriterErrorText(QImageWriter::ImageWriterError error) {
    switch (error) {
    case QImageWriter::DeviceError:
        return Texts::SPictureDeviceError;
    case QImageWriter::UnsupportedFormatError:
        return Texts::SPictureUnsupported;
    case QImageWriter::InvalidImageError:
        return Texts::SPictureInvalidData;
    default:
        return Texts::SPictureUnknownError;
    }
}

} // namespace Quillet::Cli
