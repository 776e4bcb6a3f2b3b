#pragma once
// The engine's error classes, the XMP packet's and the thumbnail's included. All derive
// from EVexaExifException except EInvalidJPEGHeader, which is an invalid-picture error.

#include "Consts.h"
#include "platform/Exception.h"

#include <cstdint>
#include <string>

namespace Vexa::Exif {

class EVexaExifException : public Quillet::Exception {
    using Quillet::Exception::Exception;
};

class EInvalidJPEGHeader : public Quillet::EInvalidGraphic {
public:
    EInvalidJPEGHeader();
};

// A payload that one JPEG segment cannot carry; raised before anything is written.
class EJPEGSegmentTooLarge : public EVexaExifException {
public:
    explicit EJPEGSegmentTooLarge(int64_t payloadSize);
};

// The TIFF header is not valid; also the base of the errors about tag contents.
class EInvalidTiffData : public EVexaExifException {
public:
    EInvalidTiffData()
        : EVexaExifException(Quillet::TErrorCode::erInvalidTiffData, Consts::SInvalidTiffData) {}

protected:
    using EVexaExifException::EVexaExifException;
};

class ENotOnlyASCIIError : public EInvalidTiffData {
public:
    ENotOnlyASCIIError()
        : EInvalidTiffData(Quillet::TErrorCode::erNotOnlyASCII, Consts::SNotOnlyASCIIError) {}
};

class ETagAlreadyExists : public EInvalidTiffData {
public:
    explicit ETagAlreadyExists(uint16_t id)
        : EInvalidTiffData(Quillet::TErrorCode::erTagAlreadyExists, MessageFor(id), id) {}

private:
    static std::string MessageFor(uint16_t id) {
        std::string text = Consts::STagAlreadyExists;
        text.replace(text.find("%d"), 2, std::to_string(id));
        return text;
    }
};

class EInvalidMakerNoteFormat : public EInvalidTiffData {
public:
    EInvalidMakerNoteFormat()
        : EInvalidTiffData(Quillet::TErrorCode::erInvalidMakerNoteFormat,
                           Consts::SInvalidMakerNoteFormat) {}
};

// A thumbnail picture that libjpeg cannot decode or encode.
class EInvalidThumbnail : public EVexaExifException {
    using EVexaExifException::EVexaExifException;
};

class EInvalidExifData : public EVexaExifException {
public:
    EInvalidExifData()
        : EVexaExifException(Quillet::TErrorCode::erInvalidExifData, Consts::SInvalidExifData) {}
};

class EExifDataPatcherError : public EVexaExifException {
protected:
    using EVexaExifException::EVexaExifException;
};

class EIllegalEditOfExifData : public EExifDataPatcherError {
public:
    EIllegalEditOfExifData()
        : EExifDataPatcherError(Quillet::TErrorCode::erIllegalEditOfExifData,
                                Consts::SIllegalEditOfExifData) {}
};

} // namespace Vexa::Exif
